#pragma once

#include <string>

namespace llyfr::book {

// A reader of one page asset bundle of the installed book.
class IAssetFileStream {
public:
    virtual ~IAssetFileStream() = default;
    virtual void loadAsset(const std::string& path) = 0;
};

}  // namespace llyfr::book
