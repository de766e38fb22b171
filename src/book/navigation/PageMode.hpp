#pragma once
// Where a page runs: in the book, among its neighbours, or alone in the page tester, which shows
// one page from a chosen bundle and description. Each page type is made knowing which; what a
// tester page does otherwise is said where it does it (no neighbours to turn to, no page asked
// for, narration always heard, prompts of their own on the games).

namespace llyfr::book {

enum class PageMode { App, Tester };

}  // namespace llyfr::book
