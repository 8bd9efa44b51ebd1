/*
 * Writes a physics world as XML that WorldXmlReader accepts. Document picks the joints to keep,
 * refuses what the format cannot hold, and gathers the distinct shapes and fixtures by value, so
 * that equal ones are written once. It then emits gravity, shapes, fixtures, bodies and joints in
 * that order, each section pointing back into earlier ones by index. Serialize has the finished
 * text read back before the stream is touched, so a refused world puts nothing into it. The
 * gathering depends on the hash functions agreeing with the comparisons: a change to one needs the
 * matching change to the other.
 */
#include "physics/common/WorldXmlWriter.h"

#include <any>
#include <bit>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/common/StartOverlaps.h"
#include "physics/common/WorldFileFormat.h"
#include "physics/common/WorldJointFields.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldUserData.h"
#include "physics/common/WorkCount.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Common {

namespace F = WorldFileFormat;
using Collision::Shapes::Shape;
using Collision::Shapes::ShapeType;
using Dynamics::Body;
using Dynamics::Fixture;
using Dynamics::Joints::Joint;
using Dynamics::Joints::JointType;

namespace {

// Once lowered, the first three names are the kinds that ReadShape knows. Loop has a name but does
// not get written, since Document refuses loop shapes.
const char* ShapeTypeName(ShapeType type) {
    switch (type) {
        case ShapeType::Circle: return "Circle";
        case ShapeType::Edge: return "Edge";
        case ShapeType::Polygon: return "Polygon";
        case ShapeType::Loop: return "Loop";
    }
    return "";
}

// The counterpart of the reader's ParseBodyType, which compares the same words in lower case.
const char* BodyTypeName(Dynamics::BodyType type) {
    switch (type) {
        case Dynamics::BodyType::Static: return "Static";
        case Dynamics::BodyType::Kinematic: return "Kinematic";
        case Dynamics::BodyType::Dynamic: return "Dynamic";
    }
    return "";
}

// Compares exactly and without a tolerance. With one, a could match b and b match c while a and c
// differ, and no hash could agree with that.
bool SameVec(const b2Vec2& a, const b2Vec2& b) { return a.x == b.x && a.y == b.y; }

// Compares geometry alone; density is a value of the fixture and is compared in SameFixture. The
// types must be equal before the casts below, since each cast takes both engine shapes to be of
// that type.
bool SameShape(const Shape& a, const Shape& b) {
    if (a.Type() != b.Type()) return false;
    switch (a.Type()) {
        case ShapeType::Circle: {
            const auto& x = static_cast<const b2CircleShape&>(a.Engine());
            const auto& y = static_cast<const b2CircleShape&>(b.Engine());
            return x.m_radius == y.m_radius && SameVec(x.m_p, y.m_p);
        }
        case ShapeType::Edge: {
            const auto& x = static_cast<const b2EdgeShape&>(a.Engine());
            const auto& y = static_cast<const b2EdgeShape&>(b.Engine());
            return SameVec(x.m_vertex0, y.m_vertex0) && SameVec(x.m_vertex1, y.m_vertex1) &&
                   SameVec(x.m_vertex2, y.m_vertex2) && SameVec(x.m_vertex3, y.m_vertex3) &&
                   x.m_oneSided == y.m_oneSided;
        }
        case ShapeType::Polygon: {
            const auto& x = static_cast<const b2PolygonShape&>(a.Engine());
            const auto& y = static_cast<const b2PolygonShape&>(b.Engine());
            // Equal counts are settled first, so the loop reads vertices that both polygons have.
            // The same outline started at another vertex counts as a different shape.
            if (x.m_count != y.m_count || x.m_radius != y.m_radius || !SameVec(x.m_centroid, y.m_centroid)) return false;
            for (int i = 0; i < x.m_count; ++i)
                if (!SameVec(x.m_vertices[i], y.m_vertices[i])) return false;
            return true;
        }
        // A loop does not even equal itself here, so it could not be found again once added.
        // Document refuses loops before it adds a shape.
        case ShapeType::Loop:
            return false;
    }
    return false;
}

// Covers each value that a fixture element is written with. A value added to the element must be
// added here as well, or two fixtures that differ in it alone would be merged and one would lose
// its own. The shapes, the costliest to compare, come last.
bool SameFixture(const Fixture* a, const Fixture* b) {
    return a->Categories() == b->Categories() && a->CollisionMask() == b->CollisionMask() &&
           a->GroupIndex() == b->GroupIndex() && a->Friction() == b->Friction() &&
           a->Restitution() == b->Restitution() && a->IsSensor() == b->IsSensor() && a->Density() == b->Density() &&
           WorldUserData::Equal(a->UserData, b->UserData) && SameShape(a->Shape(), b->Shape());
}

// An indented element writer: one element per line, attributes on the start tag.
class Writer {
public:
    // Keeps a reference, so the stream must outlive the writer.
    explicit Writer(std::ostream& out) : out_(out) {}
    // Each Open needs a Close with the same name. Nothing checks the pairing; the depth just goes
    // up and down with them.
    void Open(const char* name, const char* attribute = nullptr, const std::string& value = {}) {
        Indent();
        out_ << '<' << name;
        if (attribute) out_ << ' ' << attribute << "=\"" << value << '"';
        out_ << ">\n";
        ++depth_;
    }
    void Close(const char* name) {
        // Lowered before the indent, so that the end tag lines up with its start tag.
        --depth_;
        Indent();
        out_ << "</" << name << ">\n";
    }
    void Value(const char* name, const std::string& text) {
        Indent();
        if (text.empty())
            out_ << '<' << name << "/>\n";
        else
            out_ << '<' << name << '>' << text << "</" << name << ">\n";
    }
    void Float(const char* name, float v) { Value(name, F::FloatText(v)); }
    void Bool(const char* name, bool v) { Value(name, F::BoolText(v)); }
    void Vec(const char* name, Vector2 v) { Value(name, F::VectorText(v)); }
    void Vec(const char* name, const b2Vec2& v) { Vec(name, Vector2(v.x, v.y)); }
    void UserData(const std::any& data) {
        // An empty value writes no element, and the reader then leaves the user data empty too.
        if (!data.has_value()) return;
        std::string type, text;
        if (!WorldUserData::Describe(data, type, text))
            throw Corbel::Framework::NotSupportedException("The world file cannot hold user data of this type.");
        // The type goes before the value because ReadUserData takes the two by position.
        Open(F::UserData);
        Value(F::TypeAttribute, type);
        Value(F::UserDataValue, text);
        Close(F::UserData);
    }

private:
    void Indent() {
        for (int i = 0; i < depth_; ++i) out_ << "  ";
    }
    std::ostream& out_;
    int depth_ = 0;
};

// Hands the joint's values to the writer.
struct FieldWriter {
    // Has the same method names as the reader's FieldReader, so VisitJointFields can drive either
    // and both sides go through one list of fields. The references are not const for that reason,
    // though nothing is changed here.
    Writer& w;
    void Float(const char* name, float& v) { w.Float(name, v); }
    void Bool(const char* name, bool& v) { w.Bool(name, v); }
    void Vec(const char* name, b2Vec2& v) { w.Vec(name, v); }
    void Vec(const char* name, Vector2& v) { w.Vec(name, v); }
    void Field(const char* name, float& v) { w.Float(name, v); }
    void Field(const char* name, Vector2& v) { w.Vec(name, v); }
    template <typename J, typename D>
    void Done(J&, const D&) {}
};

// Writes what ReadShape takes back. An edge gets its two end points alone, and the radius of a
// polygon is left out.
void WriteShape(Writer& w, const Shape& shape) {
    w.Open(F::Shape, F::TypeAttribute, ShapeTypeName(shape.Type()));
    switch (shape.Type()) {
        case ShapeType::Circle: {
            const auto& c = static_cast<const b2CircleShape&>(shape.Engine());
            w.Float(F::Radius, c.m_radius);
            w.Vec(F::Position, c.m_p);
            break;
        }
        case ShapeType::Edge: {
            const auto& e = static_cast<const b2EdgeShape&>(shape.Engine());
            w.Vec(F::Vertex1, e.m_vertex1);
            w.Vec(F::Vertex2, e.m_vertex2);
            break;
        }
        case ShapeType::Polygon: {
            const auto& p = static_cast<const b2PolygonShape&>(shape.Engine());
            w.Open(F::Vertices);
            for (int i = 0; i < p.m_count; ++i) w.Vec(F::Vertex, p.m_vertices[i]);
            w.Close(F::Vertices);
            w.Vec(F::Centroid, p.m_centroid);
            break;
        }
        case ShapeType::Loop:
            break;
    }
    w.Close(F::Shape);
}

// Hashes agree wherever SameShape and SameFixture do: a float by its bits, its two zeros alike.
struct Hasher {
    size_t value = 0;
    // Mixes the new value with what is already there, so the order of the calls counts: 1 then 2
    // gives another result than 2 then 1. Adding 0 changes the value as well, since the constant
    // goes in with it.
    void Add(size_t v) { value ^= v + 0x9e3779b97f4a7c15u + (value << 6) + (value >> 2); }
    // 0.0f and -0.0f compare equal, but their bits are 0 and 0x80000000. Hashed by bits alone, two
    // equal shapes could land in different buckets and both be listed.
    void Float(float v) { Add(v == 0 ? 0 : std::bit_cast<uint32_t>(v)); }
    void Vec(const b2Vec2& v) {
        Float(v.x);
        Float(v.y);
    }
};

// Takes in the same fields that SameShape compares. Hashing a field that is not compared there
// would separate equal shapes; leaving out a compared one would merely cause more comparisons.
size_t ShapeHash(const Shape& shape) {
    Hasher h;
    h.Add(size_t(shape.Type()));
    switch (shape.Type()) {
        case ShapeType::Circle: {
            const auto& c = static_cast<const b2CircleShape&>(shape.Engine());
            h.Float(c.m_radius);
            h.Vec(c.m_p);
            break;
        }
        case ShapeType::Edge: {
            const auto& e = static_cast<const b2EdgeShape&>(shape.Engine());
            for (const b2Vec2* v : {&e.m_vertex0, &e.m_vertex1, &e.m_vertex2, &e.m_vertex3}) h.Vec(*v);
            h.Add(e.m_oneSided);
            break;
        }
        case ShapeType::Polygon: {
            const auto& p = static_cast<const b2PolygonShape&>(shape.Engine());
            h.Add(size_t(p.m_count));
            h.Float(p.m_radius);
            h.Vec(p.m_centroid);
            for (int i = 0; i < p.m_count; ++i) h.Vec(p.m_vertices[i]);
            break;
        }
        case ShapeType::Loop:
            break;
    }
    return h.value;
}

// Matches SameFixture in the same way. The casts go through the unsigned type of the same width,
// so a group of -1 is hashed as 65535.
size_t FixtureHash(const Fixture* f) {
    Hasher h;
    h.Add(size_t(uint32_t(f->Categories())));
    h.Add(size_t(uint32_t(f->CollisionMask())));
    h.Add(size_t(uint16_t(f->GroupIndex())));
    h.Float(f->Friction());
    h.Float(f->Restitution());
    h.Add(f->IsSensor());
    h.Float(f->Density());
    // The zero character keeps the type and the text apart: without it, "ab" with "c" and "a" with
    // "bc" would give the same string.
    std::string type, text;
    if (f->UserData.has_value() && WorldUserData::Describe(f->UserData, type, text))
        h.Add(std::hash<std::string>{}(type + '\0' + text));
    h.Add(ShapeHash(f->Shape()));
    return h.value;
}

// The shapes or fixtures that differ, in the order first met, each found by its value with one look however many
// there are. Two that are the same (Same) share one place.
template <typename T, size_t (*Hash)(const T*), bool (*Same)(const T*, const T*)>
class DistinctValues {
public:
    // The place of the one the item is the same as, or -1.
    int IndexOf(const T* item) const {
        const auto it = places_.find(item);
        return it == places_.end() ? -1 : it->second;
    }
    // Adds the item unless it is the same as one already there.
    void Add(const T* item) {
        // The size is read before the push, so the stored number is the place the item is about to
        // take: the first gets 0, the second different one 1. For a repeat try_emplace inserts
        // nothing and the list is left alone, which keeps the map and the list in step.
        if (places_.try_emplace(item, int(list_.size())).second) list_.push_back(item);
    }
    const std::vector<const T*>& List() const { return list_; }

private:
    struct HashOf {
        size_t operator()(const T* item) const { return Hash(item); }
    };
    struct SameAs {
        bool operator()(const T* a, const T* b) const {
            // Counts each comparison the map asks for, which shows how well the hash spreads the
            // items.
            CountWork(Work::ValueComparisons, 1);
            return Same(a, b);
        }
    };
    // Both members hold pointers to items owned elsewhere. The items must stay alive and unchanged
    // while this object is in use, because the map hashes and compares what they point to.
    std::vector<const T*> list_;
    std::unordered_map<const T*, int, HashOf, SameAs> places_;
};

// The template takes functions on pointers, while the shape functions take references; these two
// bridge the gap.
size_t ShapeHashOf(const Shape* shape) { return ShapeHash(*shape); }
bool SameShapeAs(const Shape* a, const Shape* b) { return SameShape(*a, *b); }
using DistinctShapes = DistinctValues<Shape, ShapeHashOf, SameShapeAs>;
using DistinctFixtures = DistinctValues<Fixture, FixtureHash, SameFixture>;

// What the reader would refuse, refused before anything is written.
void RequireReadable(const WorldXmlReader::Counts& counts) {
    const std::string excess = WorldXmlReader::Excess(counts);
    if (!excess.empty())
        throw Corbel::Framework::NotSupportedException("The world cannot be written: it holds " + excess + ".");
}

// An empty value has no problem and passes.
void RequireWritable(const std::any& userData) {
    if (const char* problem = WorldUserData::Problem(userData)) throw Corbel::Framework::NotSupportedException(problem);
}


}  // namespace

// The whole document is built and checked in memory first. An error from either step leaves the
// stream as it was.
void WorldXmlWriter::Serialize(const Dynamics::PhysicsWorld& world, std::ostream& stream) {
    const std::string document = Document(world);
    RequireReadsBack(document);
    stream << document;
    stream.flush();
}

void WorldXmlWriter::RequireReadsBack(const std::string& document) {
    // The reader's rules are the reader's own: the document is read into a world of its own.
    std::istringstream in(document);
    // The world that is read is thrown away at once; what matters is whether reading it throws. A
    // framework error becomes a not-supported error that quotes the reader's reason, and other
    // exceptions pass through.
    try {
        WorldXmlReader::Deserialize(in);
    } catch (const Corbel::Framework::Exception& e) {
        throw Corbel::Framework::NotSupportedException(
            std::string("The world cannot be written: its file would not read back (") + e.what() + ").");
    }
}

// Makes its refusals in the first half, before the first element is written. The second half can
// then rely on the lists gathered here.
std::string WorldXmlWriter::Document(const Dynamics::PhysicsWorld& world) {
    const std::vector<Body*>& bodies = world.BodyList();
    // The file keeps no world-anchored joint, and no broken one: it has no flag to keep it broken with.
    std::vector<Joint*> joints;
    for (Joint* joint : world.JointList())
        if (!joint->IsWorldAnchored() && joint->Enabled()) joints.push_back(joint);
    // The counts first, before the shapes and fixtures are told apart.
    WorldXmlReader::Counts counts;
    counts.bodies = bodies.size();
    // Counts the fixtures on the bodies, repeats included: 100 bodies sharing one equal fixture
    // count as 100 here and as 1 among the fixture elements below.
    for (const Body* body : bodies) counts.fixtures += body->FixtureList().size();
    counts.joints = joints.size();
    RequireReadable(counts);

    DistinctShapes shapes;
    DistinctFixtures fixtures;
    for (const Body* body : bodies) {
        RequireWritable(body->UserData);
        for (const Fixture* f : body->FixtureList()) {
            // Must come before the shape is added, because SameShape finds no two loops equal.
            if (f->ShapeType() == ShapeType::Loop)
                throw Corbel::Framework::NotSupportedException("The world file cannot hold loop shapes.");
            RequireWritable(f->UserData);
            shapes.Add(&f->Shape());
            fixtures.Add(f);
        }
    }
    counts.shapes = shapes.List().size();
    counts.fixtureElements = fixtures.List().size();
    RequireReadable(counts);
    StartOverlaps overlaps;
    // The place in the list stands for the body, as in the reader's own overlap check, so both
    // sides judge the same pairs.
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Vector2 p = bodies[i]->Position();
        const b2Transform place(b2Vec2(p.X, p.Y), b2Rot(bodies[i]->Rotation()));
        for (const Fixture* f : bodies[i]->FixtureList()) overlaps.Add(i, f->Shape().Engine(), place);
    }
    if (const std::string excess = overlaps.Excess(); !excess.empty())
        throw Corbel::Framework::NotSupportedException("The world cannot be written: " + excess + ".");
    // Looks at the joints that were kept, so a broken gear joint does not stop the world from
    // being saved.
    for (const Joint* joint : joints) {
        if (joint->GetJointType() == JointType::Gear)
            throw Corbel::Framework::NotSupportedException("The world file cannot hold gear joints.");
        if (!IsWritableJoint(joint->GetJointType()))
            throw Corbel::Framework::NotSupportedException("The world file cannot hold this joint kind.");
        RequireWritable(joint->UserData);
    }

    std::ostringstream document;
    Writer w(document);
    w.Open(F::World, F::VersionAttribute, F::Version);
    w.Vec(F::Gravity, world.Gravity());

    w.Open(F::Shapes);
    for (const Shape* shape : shapes.List()) WriteShape(w, *shape);
    w.Close(F::Shapes);

    w.Open(F::Fixtures);
    for (const Fixture* f : fixtures.List()) {
        w.Open(F::Fixture);
        // The lookup is by value, so a shape finds the place of its equal even when another object
        // was listed. Two fixtures that differ in density but have equal boxes both write the same
        // shape index.
        w.Value(F::Shape, F::IntText(shapes.IndexOf(&f->Shape())));
        w.Float(F::Density, f->Density());
        w.Open(F::FilterData);
        w.Value(F::CategoryBits, F::IntText(f->Categories()));
        w.Value(F::MaskBits, F::IntText(f->CollisionMask()));
        w.Value(F::GroupIndex, F::IntText(f->GroupIndex()));
        w.Close(F::FilterData);
        w.Float(F::Friction, f->Friction());
        w.Bool(F::IsSensor, f->IsSensor());
        w.Float(F::Restitution, f->Restitution());
        w.UserData(f->UserData);
        w.Close(F::Fixture);
    }
    w.Close(F::Fixtures);

    w.Open(F::Bodies);
    for (const Body* body : bodies) {
        w.Open(F::Body, F::TypeAttribute, BodyTypeName(body->GetBodyType()));
        w.Bool(F::Active, body->Enabled());
        w.Bool(F::AllowSleep, body->SleepingAllowed());
        w.Float(F::Angle, body->Rotation());
        w.Float(F::AngularDamping, body->AngularDamping());
        w.Float(F::AngularVelocity, body->AngularVelocity());
        w.Bool(F::Awake, body->Awake());
        w.Bool(F::Bullet, body->IsBullet());
        w.Bool(F::FixedRotation, body->FixedRotation());
        w.Float(F::LinearDamping, body->LinearDamping());
        w.Vec(F::LinearVelocity, body->LinearVelocity());
        w.Vec(F::Position, body->Position());
        w.UserData(body->UserData);
        w.Open(F::Fixtures);
        // Uses the same lookup for fixtures, so bodies with equal fixtures write the same number.
        for (const Fixture* f : body->FixtureList()) w.Value(F::FixtureReference, F::IntText(fixtures.IndexOf(f)));
        w.Close(F::Fixtures);
        w.Close(F::Body);
    }
    w.Close(F::Bodies);

    w.Open(F::Joints);
    // Filled when there are joints to write, and then each lookup takes one step instead of a
    // search through the bodies.
    std::unordered_map<const Body*, int> bodyPlaces;
    if (!joints.empty())
        for (size_t i = 0; i < bodies.size(); ++i) bodyPlaces.try_emplace(bodies[i], int(i));
    // A body that is not in the world's list gives -1. The reader's At refuses that index, so
    // RequireReadsBack turns it into an error before the stream is written.
    auto bodyIndex = [&](const Body* b) {
        const auto it = bodyPlaces.find(b);
        return it == bodyPlaces.end() ? -1 : it->second;
    };
    for (Joint* joint : joints) {
        w.Open(F::Joint, F::TypeAttribute, JointTypeName(joint->GetJointType()));
        w.Value(F::BodyA, F::IntText(bodyIndex(joint->BodyA())));
        w.Value(F::BodyB, F::IntText(bodyIndex(joint->BodyB())));
        w.Bool(F::CollideConnected, joint->CollideConnected());
        w.Float(F::Breakpoint, joint->BreakForce);
        w.UserData(joint->UserData);
        // Visited after the elements that the reader's loop takes, though the order does not
        // matter to it: FieldReader finds each value by name.
        FieldWriter fields{w};
        VisitJointFields(fields, *joint);
        w.Close(F::Joint);
    }
    w.Close(F::Joints);
    w.Close(F::World);
    return document.str();
}

}  // namespace GirderPhysics::Common
