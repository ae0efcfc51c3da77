// The browser build's command line: the page's query string (`?level=0&autopilot&events&seed=1`)
// read as the executable's flags, with the same names and meanings (`--level 0 --autopilot
// --events --seed 1`). Values are percent-decoded ('+' is a space). Flags that name files
// (--save-dir, --input, --record, --replay, --screenshot, --host-classpath) are refused: a link
// must not choose where the page reads or writes, nor overwrite saved progress.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ironshift {

struct UrlArgs {
    std::vector<std::string> args;
    std::string error;  // empty when the query is usable
};

UrlArgs argsFromQuery(std::string_view query);

}  // namespace ironshift
