/*
 * Guards the cost and layout of the math value types. Compile-time checks fix their sizes and
 * require plain, byte-copyable types. At run time the global operator new is replaced by one that
 * counts, and a test runs a chain of vector, matrix, colour, box and curve operations between two
 * readings of the counter.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "framework/math/BoundingBox.h"
#include "framework/math/Color.h"
#include "framework/math/Curve.h"
#include "framework/math/Matrix.h"
#include "framework/math/Quaternion.h"
#include "framework/math/Rectangle.h"

using namespace Corbel::Framework;

// Every heap allocation of this test program is counted.
namespace {
// Per thread, so allocations made by another thread cannot disturb the test's count.
thread_local long allocations = 0;
}
void* operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null without having failed; asking for one byte makes null mean out of
    // memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The deletes free through this call, kept out of line: g++ 12, once it inlines a delete where the replaced new's
// pointer is at hand, takes the free for a mismatch with operator new, though this new is malloc's.
namespace {
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace
void operator delete(void* p) noexcept { Release(p); }
// The compiler may call the sized form, so it too must free with the function that matches malloc.
void operator delete(void* p, std::size_t) noexcept { Release(p); }

template <class... T>
constexpr bool PlainValues = (... && (std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>));
static_assert(PlainValues<Vector2, Vector3, Vector4, Quaternion, Point, Rectangle, Color, Matrix, BoundingBox>);
// Four bytes per float with no padding: a box is six floats, 24 bytes.
static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16 && sizeof(Quaternion) == 16);
static_assert(sizeof(Rectangle) == 16 && sizeof(Color) == 4 && sizeof(Matrix) == 64 && sizeof(BoundingBox) == 24);
// Evaluated by the compiler, so these calls must stay constexpr.
static_assert(Rectangle(0, 0, 10, 10).Contains(10, 10) && Color(1, 2, 3).GetB() == 3);

TEST(ValueTypesTest, ArithmeticDoesNotAllocate) {
    // Volatile, so the final write must happen and the results feeding it cannot simply be
    // dropped.
    volatile float sink = 0;
    Curve curve;
    // The keys live on the heap, so the curve is built before the counter is read.
    curve.Keys.Add(std::make_shared<CurveKey>(0.0f, 0.0f));
    curve.Keys.Add(std::make_shared<CurveKey>(1.0f, 10.0f));
    curve.PostLoop = CurveLoopType::CycleOffset;

    const long before = allocations;
    Vector2 v(3, 4);
    v = Vector2::Normalize(v) * 2.0f + Vector2::Lerp(v, Vector2::One, 0.5f) / 3.0f;
    v = Vector2::Transform(v, Matrix::CreateRotationZ(0.5f) * Matrix::CreateTranslation(1, 2, 3));
    Vector2::Reflect(v, Vector2::UnitY, v);
    Matrix m = Matrix::Invert(Matrix::CreateFromAxisAngle(Vector3::Up, 0.3f)) * Matrix::CreateScale(2);
    // Both inputs are also the output, so the product has to work through local copies without
    // allocating.
    Matrix::Multiply(m, m, m);
    const Vector4 tint = Color::Lerp(Color::CornflowerBlue, Color::White * 0.5f, 0.25f).ToVector4();
    const Vector3 c = Vector3::Cross(Vector3::Normalize({1, 2, 3}), Vector3::Transform(Vector3::UnitX, m));
    Rectangle r(0, 0, 10, 10);
    r.Inflate(2, 2);
    const std::array<Vector3, 8> corners = BoundingBox(Vector3::Zero, c).GetCorners();
    // Position 2.5 lies past the last key, so the CycleOffset path is measured as well.
    sink = v.X + m.M11 + tint.W + corners[3].Z + float(r.Contains(r.GetCenter())) + curve.Evaluate(2.5f) +
           MathHelper::WrapAngle(10) + float(v.GetHashCode() + m.GetHashCode());
    EXPECT_EQ(allocations, before);
    (void)sink;
}
