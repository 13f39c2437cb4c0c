#pragma once
// What the find script paints in a page on the real engine, read back through the page.

#include <string>

#include "platform/webkit/WebView.h"

namespace corvanella::test {

// Which match the engine paints as the current one, counted from 0 in document order; -1 for
// none, -2 when the page does not answer.
inline int highlightedMatch(platform::web::WebView& page) {
    const auto answer = page.stringByEvaluatingJavaScriptFromString(
        "(function(){var c=CSS.highlights.get('velmantic-find-current');"
        "var all=CSS.highlights.get('velmantic-find');if(!c||!all)return '-1';"
        "var current=c.values().next().value;"
        "return String(Array.from(all.values()).indexOf(current));})()");
    return answer.empty() ? -2 : std::stoi(answer);
}

// How many matches are painted, as the page answers it.
inline std::string paintedMatches(platform::web::WebView& page) {
    return page.stringByEvaluatingJavaScriptFromString(
        "String(CSS.highlights.has('velmantic-find') ? "
        "CSS.highlights.get('velmantic-find').size : 0)");
}

}  // namespace corvanella::test
