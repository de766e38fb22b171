#pragma once
// The book runtime as the content of a run: Main with the book's page types, started when the
// run starts and shut down when it ends (a closed window included).

#include <memory>

#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/Main.hpp"
#include "platform/app/AppContent.hpp"

namespace llyfr {

class BookContent final : public AppContent {
public:
    void start(AppHost& host) override;
    void shutdown() override;

private:
    book::PageTypeRegistry _page_types;
    std::unique_ptr<book::Main> _main;
};

}  // namespace llyfr
