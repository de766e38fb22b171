/*
 * Wraps a Box2D world behind integer handles, so callers hold ids and no engine pointers. Adding a
 * body stores an entry in a vector and its place in an index; the accessors look the id up there,
 * then ask the engine. Contacts take another road: the engine calls back in the middle of a step,
 * the callback only queues what touched, and step() hands the queue to the listeners after the
 * engine has returned. Vector, index, joint table and engine have to change together, so removals
 * follow a fixed order.
 */
#include "platform/physics/PhysicsWorld.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/log/Log.hpp"

namespace llyfr {

namespace {

bool finite(double v) { return std::isfinite(v); }
bool finite(Point p) { return finite(p.x) && finite(p.y); }

// The engine works in single precision: a coordinate of 0.1 goes in as a float and comes back as
// about 0.1000000015.
b2Vec2 vec(Point p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
Point point(const b2Vec2& v) { return {v.x, v.y}; }

}  // namespace

// The contact listeners by id. Ids only grow, so the map's order is the order of registration, and
// an id that was dropped is not given to a later listener.
class ContactListeners : public Registry {
public:
    uint64_t add(PhysicsWorld::ContactListener l) {
        const uint64_t id = ++_next;
        _items.emplace(id, std::move(l));
        return id;
    }
    void unregister(uint64_t id) override { _items.erase(id); }
    bool is_registered(uint64_t id) const override { return _items.count(id) != 0; }
    void deliver(const BeginContact& c) {
        // A listener may drop itself or another one while it runs.
        std::vector<uint64_t> ids;
        // Only ids are copied, and each is looked up again before its call. A listener added
        // during delivery is not in this list and first hears the next contact.
        for (auto& [id, l] : _items) ids.push_back(id);
        for (uint64_t id : ids) {
            auto it = _items.find(id);
            if (it == _items.end()) continue;
            // Called through a copy: a listener that unregisters itself erases its map entry,
            // which would destroy the function while it runs.
            auto listener = it->second;
            listener(c);
        }
    }

private:
    std::map<uint64_t, PhysicsWorld::ContactListener> _items;
    uint64_t _next = 0;
};

// The engine's side of the world and the tables that go with it. It is its own contact listener.
class PhysicsWorld::Impl : public b2ContactListener {
public:
    explicit Impl(Point gravity) : world(vec(gravity)) {
        // The engine keeps this raw pointer, so an Impl must stay at one address; PhysicsWorld
        // holds it by unique_ptr.
        world.SetContactListener(this);
        // Sleeping stays on, as the engine has it.
        world.SetAllowSleeping(true);
    }

    struct BodyEntry {
        uint64_t id;
        b2Body* body;
        std::weak_ptr<DisplayObject> graphic;
    };
    struct JointEntry {
        b2MouseJoint* joint;
        uint64_t body;
    };

    b2World world;
    std::vector<BodyEntry> bodies;  // creation order
    // Body id to position in `bodies`. Erasing from the vector shifts the later entries, so the
    // index has to be rebuilt then.
    std::unordered_map<uint64_t, size_t> index;
    std::unordered_map<uint64_t, JointEntry> joints;
    // Shared by bodies and joints. It starts at 1 because 0 is the empty handle, and remove_all
    // does not reset it, so an old handle cannot come to name a new body.
    uint64_t next_id = 1;
    uint64_t ground_id = 0;
    std::vector<llyfr::BeginContact> pending;
    std::shared_ptr<ContactListeners> listeners = std::make_shared<ContactListeners>();
    mutable LogOnce stale;

    // Runs inside world.Step, when the engine is locked against creating or destroying bodies, so
    // it only records. The struct needs its llyfr:: prefix because the bare name means this method
    // here. Without manifold points, `point` keeps its default.
    void BeginContact(b2Contact* contact) override {
        llyfr::BeginContact c;
        c.a = {contact->GetFixtureA()->GetBody()->GetUserData().pointer};
        c.b = {contact->GetFixtureB()->GetBody()->GetUserData().pointer};
        if (contact->GetManifold()->pointCount > 0) {
            b2WorldManifold m;
            contact->GetWorldManifold(&m);
            c.point = point(m.points[0]);
        }
        pending.push_back(c);
    }

    // The result points into `bodies`: adding or removing a body may leave it dangling, so look it
    // up again after either. An empty handle misses like a removed one and gives null.
    const BodyEntry* find(PhysicsBody b, const char* what) const {
        auto it = index.find(b.id);
        if (it != index.end()) return &bodies[it->second];
        stale("body",
              std::string("PhysicsWorld: [") + what + "] a body that is no longer in the world (ignored)");
        return nullptr;
    }
    BodyEntry* find(PhysicsBody b, const char* what) {
        return const_cast<BodyEntry*>(static_cast<const Impl*>(this)->find(b, what));
    }
    JointEntry* find_joint(PhysicsJoint j, const char* what) {
        auto it = joints.find(j.id);
        if (it != joints.end()) return &it->second;
        stale("joint",
              std::string("PhysicsWorld: [") + what + "] a joint that is no longer in the world (ignored)");
        return nullptr;
    }

    // Makes the engine body and its entry. A null shape gives a body without fixtures, which
    // touches nothing. CreateFixture clones the shape, so callers may pass one from their stack.
    PhysicsBody add(const BodyDef& def, const b2Shape* shape) {
        b2BodyDef bd;
        bd.type = def.dynamic ? b2_dynamicBody : b2_staticBody;
        bd.position = vec(def.position);
        b2Body* body = world.CreateBody(&bd);
        if (shape) {
            b2FixtureDef fd;
            fd.shape = shape;
            fd.density = static_cast<float>(def.density);
            if (def.friction) fd.friction = static_cast<float>(*def.friction);
            if (def.restitution) fd.restitution = static_cast<float>(*def.restitution);
            body->CreateFixture(&fd);
        }
        const uint64_t id = next_id++;
        // The engine body carries the id and not a pointer to its entry, since entries move when
        // the vector grows or shrinks. Contacts and body_at turn it back into a handle.
        body->GetUserData().pointer = static_cast<uintptr_t>(id);
        // Taken before the push: with two bodies present, the third gets index 2, the place it is
        // about to fill.
        index.emplace(id, bodies.size());
        bodies.push_back({id, body, {}});
        return {id};
    }

    void drop_joints_of(uint64_t body) {
        for (auto it = joints.begin(); it != joints.end();) {
            if (it->second.body == body) {
                world.DestroyJoint(it->second.joint);
                it = joints.erase(it);
            } else {
                ++it;
            }
        }
    }
};

PhysicsWorld::PhysicsWorld(Point gravity) : _impl(std::make_unique<Impl>(gravity)) {}

PhysicsWorld::~PhysicsWorld() = default;

std::string PhysicsWorld::engine_version() {
#ifdef LLYFR_BOX2D_VERSION
    // Debian's 2.4.1 still calls itself 2.4.0 in b2_version.
    if (*LLYFR_BOX2D_VERSION) return LLYFR_BOX2D_VERSION;
#endif
    return std::to_string(b2_version.major) + "." + std::to_string(b2_version.minor) + "." +
           std::to_string(b2_version.revision);
}

// [SECTION] bodies

PhysicsBody PhysicsWorld::add_box(const BodyDef& def, double half_width, double half_height) {
    if (!finite(def.position) || !finite(def.density) || !finite(half_width) || !finite(half_height) ||
        !(half_width > 0) || !(half_height > 0)) {
        log_line(
            "PhysicsWorld: [add_box] a box needs a finite position, density and positive size; none made");
        return {};
    }
    b2PolygonShape box;
    // SetAsBox takes half sizes: 0.5 and 0.25 make a box 1 m wide and 0.5 m high, which at density
    // 1 weighs 0.5 kg when dynamic.
    box.SetAsBox(static_cast<float>(half_width), static_cast<float>(half_height));
    return _impl->add(def, &box);
}

PhysicsBody PhysicsWorld::add_circle(const BodyDef& def, double radius) {
    if (!finite(def.position) || !finite(def.density) || !finite(radius) || !(radius > 0)) {
        log_line(
            "PhysicsWorld: [add_circle] a circle needs a finite position, density and positive radius; none "
            "made");
        return {};
    }
    b2CircleShape circle;
    circle.m_radius = static_cast<float>(radius);
    return _impl->add(def, &circle);
}

PhysicsBody PhysicsWorld::ground() {
    // The index is checked as well as the id, so a handle is returned only for a ground that still
    // exists; otherwise a new one is made.
    if (_impl->ground_id && _impl->index.count(_impl->ground_id)) return {_impl->ground_id};
    BodyDef def;
    def.dynamic = false;
    _impl->ground_id = _impl->add(def, nullptr).id;
    return {_impl->ground_id};
}

void PhysicsWorld::remove_body(PhysicsBody body) {
    auto* e = _impl->find(body, "remove_body");
    if (!e) return;
    // Joints that drag this body go first: DestroyBody would destroy them itself and leave their
    // table entries pointing at freed memory.
    _impl->drop_joints_of(body.id);
    _impl->world.DestroyBody(e->body);
    const size_t at = _impl->index[body.id];
    _impl->bodies.erase(_impl->bodies.begin() + static_cast<std::ptrdiff_t>(at));
    _impl->index.clear();
    // Every body behind the gap has moved down: of ids 1, 2, 3 at places 0, 1, 2, removing 1
    // leaves 2 at 0 and 3 at 1. The cost grows with the number of bodies.
    for (size_t i = 0; i < _impl->bodies.size(); ++i) _impl->index.emplace(_impl->bodies[i].id, i);
    if (body.id == _impl->ground_id) _impl->ground_id = 0;
}

void PhysicsWorld::remove_all() {
    // Before the bodies, whose destruction would free the joints and leave these pointers dead.
    for (auto& [id, j] : _impl->joints) _impl->world.DestroyJoint(j.joint);
    _impl->joints.clear();
    for (auto& e : _impl->bodies) _impl->world.DestroyBody(e.body);
    _impl->bodies.clear();
    _impl->index.clear();
    _impl->ground_id = 0;
    _impl->pending.clear();
}

bool PhysicsWorld::contains(PhysicsBody body) const { return _impl->index.count(body.id) != 0; }

std::vector<PhysicsBody> PhysicsWorld::bodies() const {
    std::vector<PhysicsBody> out;
    out.reserve(_impl->bodies.size());
    for (auto& e : _impl->bodies) out.push_back({e.id});
    return out;
}

size_t PhysicsWorld::body_count() const { return _impl->bodies.size(); }

Point PhysicsWorld::position(PhysicsBody body) const {
    auto* e = _impl->find(body, "position");
    return e ? point(e->body->GetPosition()) : Point{};
}

double PhysicsWorld::angle(PhysicsBody body) const {
    auto* e = _impl->find(body, "angle");
    return e ? e->body->GetAngle() : 0.0;
}

Point PhysicsWorld::linear_velocity(PhysicsBody body) const {
    auto* e = _impl->find(body, "linear_velocity");
    return e ? point(e->body->GetLinearVelocity()) : Point{};
}

double PhysicsWorld::angular_velocity(PhysicsBody body) const {
    auto* e = _impl->find(body, "angular_velocity");
    return e ? e->body->GetAngularVelocity() : 0.0;
}

double PhysicsWorld::mass(PhysicsBody body) const {
    auto* e = _impl->find(body, "mass");
    return e ? e->body->GetMass() : 0.0;
}

bool PhysicsWorld::is_dynamic(PhysicsBody body) const {
    auto* e = _impl->find(body, "is_dynamic");
    return e && e->body->GetType() == b2_dynamicBody;
}

bool PhysicsWorld::is_awake(PhysicsBody body) const {
    auto* e = _impl->find(body, "is_awake");
    return e && e->body->IsAwake();
}

void PhysicsWorld::wake(PhysicsBody body) {
    if (auto* e = _impl->find(body, "wake")) e->body->SetAwake(true);
}

void PhysicsWorld::set_graphic(PhysicsBody body, std::weak_ptr<DisplayObject> graphic) {
    if (auto* e = _impl->find(body, "set_graphic")) e->graphic = std::move(graphic);
}

std::shared_ptr<DisplayObject> PhysicsWorld::graphic(PhysicsBody body) const {
    auto* e = _impl->find(body, "graphic");
    // The world holds only a weak link, so this is null once the drawing has been destroyed
    // elsewhere.
    return e ? e->graphic.lock() : nullptr;
}

PhysicsBody PhysicsWorld::body_at(Point p, bool include_static) const {
    if (!finite(p)) return {};
    struct Query : b2QueryCallback {
        b2Vec2 at;
        bool statics = false;
        b2Body* found = nullptr;
        // Returning true asks the engine for the next candidate, false ends the search.
        bool ReportFixture(b2Fixture* f) override {
            if (!statics && f->GetBody()->GetType() == b2_staticBody) return true;
            // The query compares bounding boxes, which the engine enlarges a little and which a
            // circle or a turned box does not fill, so the exact shape is tested here.
            if (!f->TestPoint(at)) return true;
            found = f->GetBody();
            return false;
        }
    } query;
    query.at = vec(p);
    query.statics = include_static;
    b2AABB box;
    // For p = (2, 3) the query covers 1.999 to 2.001 by 2.999 to 3.001. The margin only gathers
    // candidates; the test above still uses p itself.
    box.lowerBound = vec({p.x - 0.001, p.y - 0.001});
    box.upperBound = vec({p.x + 0.001, p.y + 0.001});
    _impl->world.QueryAABB(&query, box);
    if (!query.found) return {};
    return {query.found->GetUserData().pointer};
}

// [SECTION] drag joints

PhysicsJoint PhysicsWorld::add_drag_joint(const DragJointDef& def) {
    // Checked before ground() so that a stale handle does not create a ground as a side effect.
    if (!_impl->find(def.body, "add_drag_joint")) return {};
    // The ground may be new: find the body after it is made.
    const PhysicsBody g = ground();
    // No null test is needed: the body was found above, and ground() can only add one.
    auto* e = _impl->find(def.body, "add_drag_joint");
    if (e->body->GetType() != b2_dynamicBody || !finite(def.target) || !finite(def.max_force) ||
        !finite(def.stiffness_hz) || !finite(def.damping_ratio)) {
        log_line("PhysicsWorld: [add_drag_joint] needs a dynamic body and finite values; no joint made");
        return {};
    }
    b2Body* ground_body = _impl->bodies[_impl->index[g.id]].body;
    b2MouseJointDef jd;
    jd.bodyA = ground_body;
    jd.bodyB = e->body;
    // The engine grips the point of the body that lies under the target at this moment, so the
    // pull starts when set_target moves the target or the body drifts from it.
    jd.target = vec(def.target);
    jd.maxForce = static_cast<float>(def.max_force);
    jd.collideConnected = def.collide_connected;
    // The ground has no mass, so the body's own counts. For 1 kg at 5 Hz and ratio 0.7, the
    // angular frequency is about 31.4, the stiffness 31.4 squared or about 987, and the damping 2
    // * 0.7 * 31.4, about 44.
    b2LinearStiffness(jd.stiffness, jd.damping, static_cast<float>(def.stiffness_hz),
                      static_cast<float>(def.damping_ratio), jd.bodyA, jd.bodyB);
    auto* joint = static_cast<b2MouseJoint*>(_impl->world.CreateJoint(&jd));
    const uint64_t id = _impl->next_id++;
    _impl->joints.emplace(id, Impl::JointEntry{joint, def.body.id});
    return {id};
}

void PhysicsWorld::set_target(PhysicsJoint joint, Point target) {
    auto* j = _impl->find_joint(joint, "set_target");
    if (!j || !finite(target)) return;
    // A target that differs from the last one also wakes the body if it sleeps.
    j->joint->SetTarget(vec(target));
}

void PhysicsWorld::remove_joint(PhysicsJoint joint) {
    auto* j = _impl->find_joint(joint, "remove_joint");
    if (!j) return;
    _impl->world.DestroyJoint(j->joint);
    // Erased last, because `j` points into this entry.
    _impl->joints.erase(joint.id);
}

bool PhysicsWorld::contains(PhysicsJoint joint) const { return _impl->joints.count(joint.id) != 0; }

size_t PhysicsWorld::joint_count() const { return _impl->joints.size(); }

// [SECTION] stepping

void PhysicsWorld::step(double dt, int velocity_iterations, int position_iterations) {
    if (!finite(dt) || dt <= 0) return;
    _impl->world.Step(static_cast<float>(dt), velocity_iterations, position_iterations);
    // Taken out first, so a listener that calls step() again fills a fresh queue instead of the
    // one being walked. Contacts already taken are still delivered if an earlier listener removed
    // their bodies; contains() tells.
    auto contacts = std::move(_impl->pending);
    _impl->pending.clear();
    for (auto& c : contacts) _impl->listeners->deliver(c);
}

void PhysicsWorld::clear_forces() { _impl->world.ClearForces(); }

Connection PhysicsWorld::on_begin_contact(ContactListener listener) {
    const uint64_t id = _impl->listeners->add(std::move(listener));
    return Connection(_impl->listeners, id);
}

uint64_t PhysicsWorld::state_hash() const {
    uint64_t h = 1469598103934665603ull;
    // Mixes in the raw bits, lowest byte first by shifting, so the machine's byte order does not
    // matter. Bits are stricter than ==: 0.0 and -0.0 hash differently.
    auto mix = [&h](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    // Each value is mixed into the result so far, so the order of the bodies counts as much as
    // their state.
    for (auto& e : _impl->bodies) {
        const b2Vec2 p = e.body->GetPosition();
        const b2Vec2 v = e.body->GetLinearVelocity();
        mix(p.x);
        mix(p.y);
        mix(e.body->GetAngle());
        mix(v.x);
        mix(v.y);
        mix(e.body->GetAngularVelocity());
    }
    return h;
}

}  // namespace llyfr
