#pragma once

#include <QString>

namespace fw {

// The path between double quotes, as the shell's literal name: a backslash
// goes before each '"', '$', '`' and '\'. Without those characters the result
// is exactly '"' + path + '"'.
QString ShellQuote(const QString& path);

} // namespace fw
