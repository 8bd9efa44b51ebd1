/*
 * Builds bodies, fixtures and joints in a physics world from a parsed XML tree. Deserialize loads
 * the tree, checks its counts, then walks the sections once, filling lists of shapes, fixture
 * templates and bodies that later elements refer to by index. A section placed ahead of the one it
 * refers to finds that list empty, so its references fail. Shapes and templates are patterns: each
 * body gets clones carrying the template's values. The body holds gathered on the way are let go
 * when Deserialize ends, by return or by error. Named puts the element's kind and index in front
 * of the framework errors it rewrites.
 */
#include "physics/common/WorldXmlReader.h"

#include <any>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/MiniXmlParser.h"
#include "physics/common/StartOverlaps.h"
#include "physics/common/Domain.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/WorldFileFormat.h"
#include "physics/common/WorldJointFields.h"
#include "physics/common/WorldUserData.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Common {

namespace F = WorldFileFormat;
using Collision::Shapes::CircleShape;
using Collision::Shapes::EdgeShape;
using Collision::Shapes::PolygonShape;
using Collision::Shapes::Shape;
using Corbel::Framework::Exception;
using Corbel::Framework::FormatException;
using Corbel::Framework::IndexOutOfRangeException;
using Dynamics::Body;
using Dynamics::BodyType;
using namespace Dynamics::Joints;

namespace {

// The values of one fixture element, kept apart from a body because several bodies may refer to
// the same one. The initial values stand for elements the file leaves out; the shape is the
// exception, since ReadFixture refuses a fixture that names none.
struct FixtureTemplate {
    size_t shape = 0;
    float density = 0;
    int categories = 1;
    // Each bit but the sign bit of a 32-bit int.
    int mask = 0x7FFFFFFF;
    short group = 0;
    float friction = 0.2f;
    float restitution = 0;
    bool sensor = false;
    std::any userData;
};

// Both sides are lowered, so element names match whatever their letter case.
bool Is(const MiniXmlElement& e, const char* name) { return F::Lowered(e.Name) == F::Lowered(name); }

// The kind named by the first attribute, whatever its name.
std::string Kind(const MiniXmlElement& e) {
    // Tested first because Attributes[0] does not exist on an element without attributes. The
    // result is in lower case, so callers compare with lower-case words: the writer's "Circle"
    // arrives as "circle".
    if (e.Attributes.empty()) throw Exception("The element '" + e.Name + "' names no kind.");
    return F::Lowered(e.Attributes[0].Value);
}

// Turns a failed check into a format error, the kind Named passes on with the element's name in
// front.
void Require(bool ok, const std::string& message) {
    if (!ok) throw FormatException(message);
}

// Looks up a reference from the file. The result points into the list, so it must not be kept
// while the list grows.
template <typename T>
const T& At(const std::vector<T>& list, long index, const char* what) {
    // The index stays signed until both tests are done. Cast to size_t first, -1 would become a
    // huge number and its sign would be lost.
    if (index < 0 || index >= long(list.size()))
        throw IndexOutOfRangeException(std::string("A reference to a ") + what + " outside the list.");
    return list[size_t(index)];
}

// A value held to its range of the layer's domain, as the setters hold it.
float InRange(const MiniXmlElement& e, const Domain::Range& range) {
    float v = F::ParseFloat(e.Value);
    Require(Domain::Within(v, range), "'" + e.Name + "': " + range.Message);
    return v;
}

// Runs the reading of one element; its error names the element by kind and index.
template <typename Read>
auto Named(const char* kind, size_t index, Read&& read) -> decltype(read()) {
    // For kind "body" and index 3 the prefix is "body 3: ".
    const std::string name = std::string(kind) + " " + std::to_string(index) + ": ";
    // The handlers go from the special kinds to the base, since an earlier handler for Exception
    // would catch the others too. An argument error, such as one for a refused value, comes out as
    // a format error, so the caller sees bad file content as one kind. Exceptions outside the
    // framework's kinds pass through without a name.
    try {
        return read();
    } catch (const FormatException& e) {
        throw FormatException(name + e.what());
    } catch (const Corbel::Framework::ArgumentException& e) {
        throw FormatException(name + e.what());
    } catch (const IndexOutOfRangeException& e) {
        throw IndexOutOfRangeException(name + e.what());
    } catch (const Exception& e) {
        // Errors of other kinds keep their kind.
        if (typeid(e) != typeid(Exception)) throw;
        // Reached for a plain Exception alone. Building a new Exception out of a derived one would
        // lose its type, so those are thrown on as they are, without the prefix.
        throw Exception(name + e.what());
    }
}

// The two children are taken by position and their names are not looked at: the type first, then
// the value, which is the order Writer::UserData writes. Further children are passed over.
std::any ReadUserData(const MiniXmlElement& e) {
    if (e.Children.size() < 2) throw Exception("A user data element needs a type and a value.");
    return WorldUserData::Read(e.Children[0]->Value, e.Children[1]->Value);
}

// The range is tested on the wide value, before the cast: 40000 would otherwise wrap to -25536 and
// put the fixture in another group.
short ReadShort(const std::string& text) {
    long v = F::ParseInt(text);
    Require(v >= -32768 && v <= 32767, "A collision group is out of range.");
    return short(v);
}

// Where long is wider than int, this refuses a number such as 4294967295 instead of letting the
// cast turn it into -1. Category and mask bits come through here.
int ReadInt32(const std::string& text) {
    long v = F::ParseInt(text);
    Require(v >= INT32_MIN && v <= INT32_MAX, "A whole number is out of range.");
    return int(v);
}

// Makes one pattern shape without its real density, which belongs to the fixture template and is
// set by FillBody on a clone. The children may come in any order, and a repeated one replaces the
// earlier value, except that polygon vertices add up. Circles and edges refuse a child they do not
// know; a polygon passes over it.
std::unique_ptr<Shape> ReadShape(const MiniXmlElement& e) {
    if (!Is(e, F::Shape)) throw Exception("The shapes section holds '" + e.Name + "'.");
    std::string kind = Kind(e);
    if (kind == "circle") {
        float radius = 0;
        Vector2 position = Vector2::Zero;
        // Tells a missing radius from one that was read. A missing position is no error and means
        // the origin.
        bool hasRadius = false;
        for (const auto& c : e.Children) {
            if (Is(*c, F::Radius)) {
                radius = InRange(*c, Domain::Radius);
                hasRadius = true;
            } else if (Is(*c, F::Position)) {
                position = F::ParseVector(c->Value);
            } else {
                throw Exception("A circle holds '" + c->Name + "'.");
            }
        }
        Require(hasRadius, "A circle needs a radius.");
        return std::make_unique<CircleShape>(radius, 0.0f, position);
    }
    if (kind == "edge") {
        Vector2 v1 = Vector2::Zero, v2 = Vector2::Zero;
        for (const auto& c : e.Children) {
            if (Is(*c, F::Vertex1)) {
                v1 = F::ParseVector(c->Value);
            } else if (Is(*c, F::Vertex2)) {
                v2 = F::ParseVector(c->Value);
            } else if (Is(*c, F::HasVertex0) || Is(*c, F::HasVertex3)) {
                // Parsed for the check alone: text that is no bool still fails, but the value has
                // no place in the edge made below.
                F::ParseBool(c->Value);
            } else if (Is(*c, F::Vertex0) || Is(*c, F::Vertex3)) {
                // Ghost vertices are taken and checked; the layer's edges are two-sided and keep none.
                F::ParseVector(c->Value);
            } else {
                throw Exception("An edge holds '" + c->Name + "'.");
            }
        }
        // Problem gives the reason as text, or null. Asking before the constructor runs makes a
        // bad edge a format error with that reason.
        if (const char* problem = EdgeShape::Problem(v1, v2)) throw FormatException(problem);
        return std::make_unique<EdgeShape>(v1, v2);
    }
    if (kind == "polygon") {
        VertexList vertices;
        for (const auto& c : e.Children) {
            if (Is(*c, F::Vertices))
                for (const auto& v : c->Children) {
                    // Tested before the vertex is added, so the list stays within the limit: with
                    // the limit reached, the next vertex fails here.
                    Require(vertices.Count() < Settings::MaxPolygonVertices, "A polygon has too many vertices.");
                    vertices.Add(F::ParseVector(v->Value));
                }
            else if (Is(*c, F::Centroid))
                // The engine works the centroid out from the vertices again.
                F::ParseVector(c->Value);
        }
        if (const char* problem = PolygonShape::Problem(vertices)) throw FormatException(problem);
        return std::make_unique<PolygonShape>(vertices, 0.0f);
    }
    // Skipping it would shift the index of every later shape.
    throw Exception("The world file holds a shape of a kind it cannot read: '" + kind + "'.");
}

// Reads one template. The shape count is the number of shapes read so far, so a reference can
// reach back only. Names it does not know are passed over.
FixtureTemplate ReadFixture(const MiniXmlElement& e, size_t shapeCount) {
    if (!Is(e, F::Fixture)) throw Exception("The fixtures section holds '" + e.Name + "'.");
    FixtureTemplate t;
    bool hasShape = false;
    for (const auto& c : e.Children) {
        if (Is(*c, F::Shape)) {
            long index = F::ParseInt(c->Value);
            // This check is what lets RequireOverlaps and FillBody use a template's shape index
            // without testing it again: the shape list grows but does not shrink while the file is
            // read.
            if (index < 0 || index >= long(shapeCount))
                throw IndexOutOfRangeException("A reference to a shape outside the list.");
            t.shape = size_t(index);
            hasShape = true;
        } else if (Is(*c, F::Density)) {
            t.density = InRange(*c, Domain::Density);
        } else if (Is(*c, F::FilterData)) {
            // Filter values that are left out keep the template's defaults: with a group of -2
            // alone, categories stay 1 and the mask stays 0x7FFFFFFF.
            for (const auto& f : c->Children) {
                if (Is(*f, F::CategoryBits)) t.categories = ReadInt32(f->Value);
                else if (Is(*f, F::MaskBits)) t.mask = ReadInt32(f->Value);
                else if (Is(*f, F::GroupIndex)) t.group = ReadShort(f->Value);
            }
        } else if (Is(*c, F::Friction)) {
            t.friction = InRange(*c, Domain::Friction);
        } else if (Is(*c, F::IsSensor)) {
            t.sensor = F::ParseBool(c->Value);
        } else if (Is(*c, F::Restitution)) {
            t.restitution = InRange(*c, Domain::Restitution);
        } else if (Is(*c, F::UserData)) {
            t.userData = ReadUserData(*c);
        }
    }
    // Without this, the initial index 0 would quietly give the fixture the first shape in the
    // list.
    if (!hasShape) throw Exception("A fixture names no shape.");
    return t;
}

// Expects the lower-case text that Kind returns. The words must match the writer's BodyTypeName
// once lowered, so a new body type needs a change in both places.
BodyType ParseBodyType(const std::string& kind) {
    if (kind == "static") return BodyType::Static;
    if (kind == "kinematic") return BodyType::Kinematic;
    if (kind == "dynamic") return BodyType::Dynamic;
    throw FormatException("The world file holds a body of an unknown kind: '" + kind + "'.");
}

// Applies the elements to a body that is already in the world. Most go straight to a setter in
// file order; velocity, spin and the awake flag are set aside until the loop is done, because the
// later steps would disturb them. A throw from here is cleaned up by ReadBody.
void FillBody(Body* body, const MiniXmlElement& e, BodyType type, const std::vector<std::unique_ptr<Shape>>& shapes,
              const std::vector<FixtureTemplate>& templates) {
    Vector2 velocity = Vector2::Zero;
    float spin = 0.0f;
    // A body without an awake element ends up awake.
    bool awake = true;
    for (const auto& c : e.Children) {
        // Angle keeps the body's current position and Position keeps its current rotation, so the
        // two give the same placement whichever comes first.
        if (Is(*c, F::Active)) body->SetEnabled(F::ParseBool(c->Value));
        else if (Is(*c, F::AllowSleep)) body->SetSleepingAllowed(F::ParseBool(c->Value));
        else if (Is(*c, F::Angle)) body->SetTransform(body->Position(), F::ParseFloat(c->Value));
        else if (Is(*c, F::AngularDamping)) body->SetAngularDamping(F::ParseFloat(c->Value));
        else if (Is(*c, F::AngularVelocity)) spin = F::ParseFloat(c->Value);
        else if (Is(*c, F::Awake)) awake = F::ParseBool(c->Value);
        else if (Is(*c, F::Bullet)) body->SetIsBullet(F::ParseBool(c->Value));
        else if (Is(*c, F::FixedRotation)) body->SetFixedRotation(F::ParseBool(c->Value));
        else if (Is(*c, F::LinearDamping)) body->SetLinearDamping(F::ParseFloat(c->Value));
        else if (Is(*c, F::LinearVelocity)) velocity = F::ParseVector(c->Value);
        else if (Is(*c, F::Position)) body->SetTransform(F::ParseVector(c->Value), body->Rotation());
        else if (Is(*c, F::UserData)) body->UserData = ReadUserData(*c);
        else if (Is(*c, F::Fixtures)) {
            // Each reference makes a fixture of its own, so a body may name one template twice and
            // get two fixtures.
            for (const auto& ref : c->Children) {
                const FixtureTemplate& t = At(templates, F::ParseInt(ref->Value), "fixture");
                // Cloned because the next line sets the density on it. Two templates may share one
                // shape, say with densities 1 and 5, and writing to the shared shape would change
                // the pattern for the other.
                std::unique_ptr<Shape> shape = shapes[t.shape]->Clone();
                shape->Density = t.density;
                Dynamics::Fixture* f = body->CreateFixture(*shape, t.userData);
                f->SetFriction(t.friction);
                f->SetRestitution(t.restitution);
                f->SetIsSensor(t.sensor);
                f->SetCategories(t.categories);
                f->SetCollisionMask(t.mask);
                f->SetGroupIndex(t.group);
            }
        }
    }
    // The type once the body holds all its fixtures, so that its mass is judged as a whole. The file keeps the
    // mass centre's velocity. Sleep comes last, since setting a velocity wakes a body.
    body->SetBodyType(type);
    body->SetCentreMotion(velocity, spin);
    body->SetAwake(awake);
}

// The body is held until the whole file is read: the joints refer back to it.
Body* ReadBody(Dynamics::PhysicsWorld& world, const MiniXmlElement& e, const std::vector<std::unique_ptr<Shape>>& shapes,
               const std::vector<FixtureTemplate>& templates, std::vector<Dynamics::BodyHold>& holds) {
    // The name and the body type are checked before CreateBody, so an unknown kind adds nothing to
    // the world.
    if (!Is(e, F::Body)) throw Exception("The bodies section holds '" + e.Name + "'.");
    BodyType type = ParseBodyType(Kind(e));
    Body* body = world.CreateBody();
    Dynamics::BodyHold hold(body);
    // A body the file cannot give whole leaves nothing of itself.
    try {
        FillBody(body, e, type, shapes, templates);
    } catch (...) {
        // The hold is let go before the body is withdrawn, so the body is no longer held at that
        // point. The bare throw then passes the original error on to Named with its type intact.
        hold.Release();
        world.Withdraw(body);
        throw;
    }
    // Moves the hold into Deserialize's list, which keeps it past this call and through the joints
    // section.
    holds.push_back(std::move(hold));
    return body;
}

// Sets each value whose element is present; the others keep the new joint's defaults.
struct FieldReader {
    const MiniXmlElement& e;
    // The first child with the name wins, unlike the loops over bodies and fixtures, where a later
    // duplicate replaces an earlier one. Each lookup goes through the children from the start.
    const MiniXmlElement* Find(const char* name) const {
        for (const auto& c : e.Children)
            if (Is(*c, name)) return c.get();
        return nullptr;
    }
    void Float(const char* name, float& v) {
        if (const MiniXmlElement* c = Find(name)) v = F::ParseFloat(c->Value);
    }
    void Bool(const char* name, bool& v) {
        if (const MiniXmlElement* c = Find(name)) v = F::ParseBool(c->Value);
    }
    void Vec(const char* name, b2Vec2& v) {
        if (const MiniXmlElement* c = Find(name)) {
            Vector2 p = F::ParseVector(c->Value);
            v.Set(p.X, p.Y);
        }
    }
    void Vec(const char* name, Vector2& v) {
        if (const MiniXmlElement* c = Find(name)) v = F::ParseVector(c->Value);
    }
    // Differs from Float in the second argument handed to the parser. Which of the two a joint
    // value goes through is the choice of VisitJointFields.
    void Field(const char* name, float& v) {
        if (const MiniXmlElement* c = Find(name)) v = F::ParseFloat(c->Value, true);
    }
    void Field(const char* name, Vector2& v) {
        if (const MiniXmlElement* c = Find(name)) v = F::ParseVector(c->Value, true);
    }
    template <typename J, typename D>
    void Done(J& joint, const D& d) {
        // Judged as the API judges a definition.
        joint.SetDefinition(d);
    }
};

// Arguments beyond the two bodies are starting values, which VisitJointFields then overwrites with
// those the file gives. ReadJoint uses the result without a null test, so each type that
// IsWritableJoint lets through needs a case here.
std::unique_ptr<Joint> MakeJoint(JointType type, Body* a, Body* b) {
    switch (type) {
        // Empty: the file gives the reference angle, which the bodies' angles need not.
        case JointType::Revolute: return std::make_unique<RevoluteJoint>(a, b);
        case JointType::Prismatic: return std::make_unique<PrismaticJoint>(a, b);
        case JointType::Distance: return std::make_unique<DistanceJoint>(a, b, Vector2::Zero, Vector2::Zero);
        case JointType::Pulley:
            return std::make_unique<PulleyJoint>(a, b, Vector2::Zero, Vector2(1, 0), Vector2::Zero, Vector2::Zero, 1.0f);
        case JointType::Line: return std::make_unique<LineJoint>(a, b);
        case JointType::Weld: return std::make_unique<WeldJoint>(a, b);
        case JointType::Friction: return std::make_unique<FrictionJoint>(a, b, Vector2::Zero, Vector2::Zero);
        case JointType::Range: return std::make_unique<RangeJoint>(a, b, Vector2::Zero, Vector2::Zero, 0.0f, 1.0f);
        case JointType::RelativeAngle: return std::make_unique<RelativeAngleJoint>(a, b);
        case JointType::Rope: return std::make_unique<RopeJoint>(a, b, Vector2::Zero, Vector2::Zero);
        default: return nullptr;
    }
}

// Builds the joint apart from the world and hands it over last. If a step before that throws, the
// joint is destroyed with its pointer and the world has not taken it in.
void ReadJoint(Dynamics::PhysicsWorld& world, const MiniXmlElement& e, const std::vector<Body*>& bodies) {
    if (!Is(e, F::Joint)) throw Exception("The joints section holds '" + e.Name + "'.");
    JointType type;
    if (!ParseJointType(Kind(e), type)) throw FormatException("The world file holds a joint of an unknown kind.");
    if (type == JointType::Gear) throw Exception("The world file cannot hold gear joints.");
    // Relies on the numeric order of JointType: kinds from 11 up are reported as world-anchored,
    // so a new kind must be placed with that in mind. Gear and these kinds are tested ahead of the
    // general check to get messages of their own.
    if (int(type) >= 11) throw Exception("The world file cannot hold world-anchored joints.");
    if (!IsWritableJoint(type)) throw Exception("The world file cannot read this joint kind.");
    Body* a = nullptr;
    Body* b = nullptr;
    bool collide = false;
    std::any userData;
    // A child that matches no name here is not an error, because the joint's own values sit among
    // the same children and are read further down by FieldReader.
    for (const auto& c : e.Children) {
        if (Is(*c, F::BodyA)) a = At(bodies, F::ParseInt(c->Value), "body");
        else if (Is(*c, F::BodyB)) b = At(bodies, F::ParseInt(c->Value), "body");
        else if (Is(*c, F::CollideConnected)) collide = F::ParseBool(c->Value);
        else if (Is(*c, F::UserData)) userData = ReadUserData(*c);
    }
    if (!a || !b) throw Exception("A joint names fewer than two bodies.");
    std::unique_ptr<Joint> joint = MakeJoint(type, a, b);
    joint->SetCollideConnected(collide);
    joint->UserData = std::move(userData);
    // A joint's new values may wake its bodies (a new target angle does); a loaded body sleeps as it was saved.
    const bool awakeA = a->Awake(), awakeB = b->Awake();
    FieldReader fields{e};
    VisitJointFields(fields, *joint);
    // The awake flags were taken before the fields were set, so a body that was awake is left
    // alone.
    if (!awakeA) a->SetAwake(false);
    if (!awakeB) b->SetAwake(false);
    world.AddJoint(std::move(joint));
}

// Refuses a document that holds more than the reader takes, before anything is made.
void RequireCounts(const MiniXmlElement& root) {
    // Sums over the sections, so shapes split between two sections count together. Fixture
    // elements and fixtures on bodies are separate counts: 2 templates used by 3 bodies each give
    // 2 and 6.
    WorldXmlReader::Counts counts;
    for (const auto& section : root.Children) {
        if (Is(*section, F::Shapes)) counts.shapes += section->Children.size();
        else if (Is(*section, F::Fixtures)) counts.fixtureElements += section->Children.size();
        else if (Is(*section, F::Joints)) counts.joints += section->Children.size();
        else if (Is(*section, F::Bodies)) {
            counts.bodies += section->Children.size();
            for (const auto& body : section->Children)
                for (const auto& c : body->Children)
                    if (Is(*c, F::Fixtures)) counts.fixtures += c->Children.size();
        }
    }
    const std::string excess = WorldXmlReader::Excess(counts);
    if (!excess.empty()) throw FormatException("The world file holds " + excess + ".");
}

// Refuses a document whose fixtures start overlapping more than the reader takes, before any body is made: the
// boxes at the bodies' places, as the engine's first step pairs them.
void RequireOverlaps(const MiniXmlElement& bodiesSection, const std::vector<std::unique_ptr<Shape>>& shapes,
                     const std::vector<FixtureTemplate>& templates) {
    StartOverlaps overlaps;
    size_t index = 0;
    for (const auto& e : bodiesSection.Children) {
        // Numbered before anything can skip the body, so the number stays the element's place in
        // the section. It tells fixtures of one body from those of another.
        const size_t body = index++;
        // A body whose place or fixtures cannot be read is left to the reading, which names the fault.
        try {
            // A body that gives no position is taken to be at the origin, without rotation.
            b2Transform place;
            place.SetIdentity();
            float angle = 0;
            const MiniXmlElement* fixtures = nullptr;
            for (const auto& c : e->Children) {
                if (Is(*c, F::Position)) {
                    const Vector2 p = F::ParseVector(c->Value);
                    place.p.Set(p.X, p.Y);
                } else if (Is(*c, F::Angle)) {
                    angle = F::ParseFloat(c->Value);
                } else if (Is(*c, F::Fixtures)) {
                    fixtures = c.get();
                }
            }
            if (!fixtures || !Domain::Within(Vector2(place.p.x, place.p.y), Domain::Coordinate) ||
                !Domain::Within(angle, Domain::Angle))
                continue;
            place.q.Set(angle);
            for (const auto& ref : fixtures->Children) {
                const long t = F::ParseInt(ref->Value);
                // A bad reference is passed over here because FillBody looks it up again through
                // At, whose error then carries the body's index.
                if (t < 0 || t >= long(templates.size())) continue;
                overlaps.Add(body, shapes[templates[size_t(t)].shape]->Engine(), place);
            }
        } catch (const Exception&) {
        }
    }
    const std::string excess = overlaps.Excess();
    if (!excess.empty()) throw FormatException("The world file cannot be read: " + excess + ".");
}

}  // namespace

std::string WorldXmlReader::Excess(const Counts& counts) {
    // The order of the rows decides which excess is reported: with too many bodies and too many
    // joints, the message speaks of bodies. A count equal to its bound passes.
    const struct {
        size_t count, most;
        const char* what;
    } bounds[] = {{counts.bodies, MostBodies, "bodies"},
                  {counts.fixtures, MostFixtures, "fixtures on its bodies"},
                  {counts.fixtureElements, MostFixtures, "fixture elements"},
                  {counts.shapes, MostFixtures, "shapes"},
                  {counts.joints, MostJoints, "joints"}};
    for (const auto& bound : bounds)
        if (bound.count > bound.most)
            return std::to_string(bound.count) + " " + bound.what + ", more than the " + std::to_string(bound.most) +
                   " a world file may hold";
    return {};
}

// The world is cleared before the document is parsed, so even text that is not XML leaves it
// empty. Sections with unknown names are passed over.
void WorldXmlReader::Deserialize(Dynamics::PhysicsWorld& world, std::istream& stream) {
    world.Clear();
    std::unique_ptr<MiniXmlElement> root = MiniXmlParser::Load(stream);
    if (!Is(*root, F::World)) throw Exception("The document is not a world file.");
    RequireCounts(*root);
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<FixtureTemplate> templates;
    // The bodies' places in this list are the numbers that joints use. The pointers are plain
    // ones; the holds declared after them are destroyed first on the way out.
    std::vector<Body*> bodies;
    std::vector<Dynamics::BodyHold> holds;
    for (const auto& section : root->Children) {
        if (Is(*section, F::Gravity)) {
            // Gravity has no list, so its errors read "gravity 0: ".
            Named("gravity", 0, [&] { world.SetGravity(F::ParseVector(section->Value)); });
        } else if (Is(*section, F::Shapes)) {
            // The list's size before the push is the index the new shape will have, so the number
            // in an error is the one that references use, even over several sections.
            for (const auto& e : section->Children)
                shapes.push_back(Named("shape", shapes.size(), [&] { return ReadShape(*e); }));
        } else if (Is(*section, F::Fixtures)) {
            for (const auto& e : section->Children)
                templates.push_back(Named("fixture", templates.size(), [&] { return ReadFixture(*e, shapes.size()); }));
        } else if (Is(*section, F::Bodies)) {
            // Done here and not beside RequireCounts because it needs the shapes and templates
            // that were read in between.
            RequireOverlaps(*section, shapes, templates);
            for (const auto& e : section->Children)
                bodies.push_back(Named("body", bodies.size(), [&] { return ReadBody(world, *e, shapes, templates, holds); }));
        } else if (Is(*section, F::Joints)) {
            // Joints go straight into the world and into no list here, so they need a counter of
            // their own. It starts again at 0 for each joints section.
            size_t index = 0;
            for (const auto& e : section->Children) Named("joint", index++, [&] { ReadJoint(world, *e, bodies); });
        }
    }
}

// If reading fails, the partly filled world is destroyed with its pointer and the caller gets the
// error alone.
std::unique_ptr<Dynamics::PhysicsWorld> WorldXmlReader::Deserialize(std::istream& stream) {
    auto world = std::make_unique<Dynamics::PhysicsWorld>(Vector2::Zero);
    Deserialize(*world, stream);
    return world;
}

}  // namespace GirderPhysics::Common
