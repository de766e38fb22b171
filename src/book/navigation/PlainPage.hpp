#pragma once
// The simplest page: it shows its asset bundle as the artwork made it, and nothing else.
// The book falls back to it for unknown page types until a BasicPage is registered.

#include "book/navigation/IPageHolder.hpp"

namespace llyfr::book {

class PlainPage : public IPageHolder {
public:
    static constexpr const char* TYPE = "PlainPage";
    void init(const PageContext& context) override;
    void cleanUp() override;
};

}  // namespace llyfr::book
