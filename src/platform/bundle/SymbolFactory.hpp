#pragma once
// Makes instances of one symbol: a fresh clip on the symbol's timeline each time, recorded with
// the bundle that defined it. Outlives its bundle (the symbol space keeps it for the run).

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/display/Clip.hpp"
#include "platform/display/Timeline.hpp"

namespace llyfr {

class BundleInstances;

class SymbolFactory : public ChildFactory {
public:
    SymbolFactory(std::string name, std::shared_ptr<const Timeline> timeline,
                  std::shared_ptr<BundleInstances> instances)
        : _name(std::move(name)), _timeline(std::move(timeline)), _instances(std::move(instances)) {}
    DisplayObjectPtr create() const override { return create_clip(); }
    std::shared_ptr<Clip> create_clip() const;
    // A T on the symbol's timeline, recorded like create_clip's clips: a class whose picture
    // is this symbol (T(args..., timeline), as SwitchButton(timeline)).
    template <class T, class... Args>
    std::shared_ptr<T> create_as(Args&&... args) const {
        static_assert(std::is_base_of_v<Clip, T>, "create_as makes clips: T must derive from Clip");
        auto made = std::make_shared<T>(std::forward<Args>(args)..., _timeline);
        track(made);
        return made;
    }

    const std::string& name() const { return _name; }
    const std::shared_ptr<const Timeline>& timeline() const { return _timeline; }

private:
    void track(const std::shared_ptr<Clip>& clip) const;

    std::string _name;
    std::shared_ptr<const Timeline> _timeline;
    std::shared_ptr<BundleInstances> _instances;
};

}  // namespace llyfr
