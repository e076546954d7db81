// src/log/HtmlText.h
//
// The escaping of texts that go into the programming report: HtmlEscape turns "&", "<", ">"
// and '"' into character references; HtmlCommentText does the same and also breaks every
// "--" (which would end a hidden note early) into "- -". Other bytes pass unchanged, since
// the report is ISO 8859-1.
#pragma once

#include <string>
#include <string_view>

namespace velunor {

std::string HtmlEscape(std::string_view text);
std::string HtmlCommentText(std::string_view text);

}  // namespace velunor
