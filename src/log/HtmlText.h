// src/log/HtmlText.h
//
// The escaping of texts that go into the programming report: HtmlEscape turns "&", "<", ">"
// and '"' into character references; HtmlCommentText does the same and also breaks every
// "--" (which would end a hidden note early) into "- -". The report is ISO 8859-1: a
// character of it is written as its byte, and one past it (a "€" typed, a Greek folder,
// core/TypedText.h) as its numeric character reference ("&#8364;"), which every browser
// shows as the character.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

std::string HtmlEscape(std::string_view text);
std::string HtmlCommentText(std::string_view text);

}  // namespace velunor
