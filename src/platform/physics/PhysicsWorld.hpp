#pragma once
// A 2D rigid-body world: static and dynamic bodies made of one box or one circle, a shapeless
// fixed ground, and drag joints that pull a body towards a target (a finger). The engine under
// it stays private to the platform; this header speaks only our own types.
//
// Units: metres, seconds, radians, kilograms (density in kg/m²). y grows downwards when the
// gravity says so; the world does not care.
//
// Bodies and joints are named by handles. A handle that outlived its body or joint (removed,
// or the world cleared) is harmless everywhere: queries answer a neutral value, changes do
// nothing, and the first such use of each kind is logged once per world.
//
// Contacts: the engine reports each pair of shapes that begins to touch; the world collects
// them during `step` and hands them to the `on_begin_contact` listeners once the step is over,
// so a listener may change the world freely (remove bodies, add joints).
//
// Stepping is the caller's: `step(dt, ...)` advances exactly dt. The world reads no clock, so
// the same steps from the same start give the same state, bit for bit (`state_hash`).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Connection.hpp"
#include "platform/core/Geometry.hpp"

namespace llyfr {

class DisplayObject;

struct PhysicsBody {
    uint64_t id = 0;
    constexpr bool operator==(const PhysicsBody&) const = default;
    explicit operator bool() const { return id != 0; }
};

struct PhysicsJoint {
    uint64_t id = 0;
    constexpr bool operator==(const PhysicsJoint&) const = default;
    explicit operator bool() const { return id != 0; }
};

struct BodyDef {
    bool dynamic = true;
    // Metres.
    Point position;
    // kg/m².
    double density = 1;
    // The engine's defaults when not given (friction 0.2, restitution 0).
    std::optional<double> friction;
    std::optional<double> restitution;
};

struct DragJointDef {
    PhysicsBody body;
    // Metres.
    Point target;
    // Newtons.
    double max_force = 0;
    // How firmly the body follows the target: a spring of this frequency (Hz) and damping
    // ratio, turned into the engine's stiffness and damping for the body's mass.
    double stiffness_hz = 5;
    double damping_ratio = 0.7;
    // May the body collide with the ground it hangs from (that is, with everything static)?
    bool collide_connected = true;
};

struct BeginContact {
    PhysicsBody a, b;
    // Where the two shapes touch, metres (the first point of the contact).
    Point point;
};

class PhysicsWorld {
public:
    // Metres per second squared.
    explicit PhysicsWorld(Point gravity);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's version as "major.minor.revision", as its package names it.
    static std::string engine_version();

    // [SECTION] bodies
    // A body with one axis-aligned box of these half-extents (metres). Positions, sizes and
    // densities that are not finite, and sizes that are not positive, make no body (the result
    // is an empty handle, logged).
    PhysicsBody add_box(const BodyDef& def, double half_width, double half_height);
    PhysicsBody add_circle(const BodyDef& def, double radius);
    // The fixed body without shapes that drag joints hang from; made on first use and kept
    // until `remove_all`.
    PhysicsBody ground();
    // Removes the body and the joints attached to it.
    void remove_body(PhysicsBody body);
    // Removes every body and joint, the ground included.
    void remove_all();
    bool contains(PhysicsBody body) const;
    // Every body still in the world, in the order they were made (the ground too, once made).
    std::vector<PhysicsBody> bodies() const;
    size_t body_count() const;

    // Metres, radians, metres a second, radians a second, kilograms.
    Point position(PhysicsBody body) const;
    double angle(PhysicsBody body) const;
    Point linear_velocity(PhysicsBody body) const;
    double angular_velocity(PhysicsBody body) const;
    double mass(PhysicsBody body) const;
    bool is_dynamic(PhysicsBody body) const;
    bool is_awake(PhysicsBody body) const;
    // Wakes a body that slept (bodies that stop moving may sleep, as the engine likes).
    void wake(PhysicsBody body);

    // The drawing that follows the body; the world only keeps the link.
    void set_graphic(PhysicsBody body, std::weak_ptr<DisplayObject> graphic);
    std::shared_ptr<DisplayObject> graphic(PhysicsBody body) const;

    // The first body found with a shape that contains `p` (metres): shapes whose bounding box
    // overlaps the square p ± 0.001 m are tried in the engine's order, static bodies skipped
    // unless asked for. Empty when none.
    PhysicsBody body_at(Point p, bool include_static = false) const;

    // [SECTION] drag joints
    // A joint from the ground to `def.body`, pulling it towards `def.target`. Empty (logged)
    // when the body is gone or not dynamic.
    PhysicsJoint add_drag_joint(const DragJointDef& def);
    void set_target(PhysicsJoint joint, Point target);
    void remove_joint(PhysicsJoint joint);
    bool contains(PhysicsJoint joint) const;
    size_t joint_count() const;

    // [SECTION] stepping
    // Advances the world by `dt` seconds, then tells the contact listeners of every pair of
    // shapes that began to touch during it.
    void step(double dt, int velocity_iterations, int position_iterations);
    // Forgets forces applied to bodies since the last step.
    void clear_forces();
    using ContactListener = std::function<void(const BeginContact&)>;
    Connection on_begin_contact(ContactListener listener);

    // FNV-1a (64 bits) over the bit patterns of every body's position, angle and velocities,
    // in creation order: equal hashes, equal worlds.
    uint64_t state_hash() const;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace llyfr
