#pragma once
// Makes instances of one symbol: a fresh clip on the symbol's timeline each time, recorded with
// the bundle that defined it. Outlives its bundle (the symbol space keeps it for the run).

#include <memory>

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

    const std::string& name() const { return _name; }
    const std::shared_ptr<const Timeline>& timeline() const { return _timeline; }

private:
    std::string _name;
    std::shared_ptr<const Timeline> _timeline;
    std::shared_ptr<BundleInstances> _instances;
};

}  // namespace llyfr
