#pragma once

// The properties that the parsers of outside input keep, one check per
// parser. A check takes one input as bytes and tells what went wrong with it;
// the libFuzzer targets feed it generated inputs, the replay test every input
// kept under fuzz/corpus/<name>/ and fuzz/crashes/<name>/.

#include <QByteArray>
#include <QSize>

#include <string>
#include <vector>

namespace fuzzcheck {

// What an input showed to be wrong; empty when every property held.
using Finding = std::string;
using CheckFunction = Finding (*)(const QByteArray& input);

struct Target {
    const char* name;
    CheckFunction check;
};

// Every target, by the name of its folders.
const std::vector<Target>& Targets();
// nullptr for an unknown name.
const Target* FindTarget(const std::string& name);

// Property records: decoded or refused with the format error; what decodes
// encodes back to the same bytes. The first byte picks the class.
Finding CheckRecords(const QByteArray& input);
// The settings reader: what it reads survives a write and a read.
Finding CheckSettings(const QByteArray& input);
// The row rule on an `ls -F` listing of a known folder: one row per line, a
// row's bytes are its line's less the mark that `ls` added.
Finding CheckRowRule(const QByteArray& input);
// The credits mark-up (input as UTF-8): it ends, and every character left
// has the style its tags gave it.
Finding CheckCredits(const QByteArray& input);
// The archive search's scanner against a plain line-by-line reading: the
// first line is the motif (UTF-8), the rest the archives (Mac Roman),
// separated by NUL bytes.
Finding CheckArchiveSearch(const QByteArray& input);
// A path as bytes, made absolute: its colon form names the same item and
// converts back to the same bytes.
Finding CheckColonPath(const QByteArray& input);
// The quoting helper: the quoted word read back by POSIX double-quote rules is
// the input, and no "$" or backquote stands unescaped.
Finding CheckQuoting(const QByteArray& input);

// The PNG reader on any bytes: what comes is no picture or
// one of the size asked for, alone and as the sheet decodes a PNG (the
// target's allocation limit holds what any file may make it allocate).
Finding CheckPngReader(const QByteArray& input);
// The JPEG reader on any bytes: a header it takes is within the pixel cap,
// and what comes is no picture or one of the size asked for, alone and as
// the sheet decodes a JPEG (the target's allocation limit holds what any
// file may make it allocate, its time limit how long any file may take).
Finding CheckJpegReader(const QByteArray& input);

// Text of bytes for a finding: printable ASCII as is, the rest as \xHH.
std::string Shown(const QByteArray& bytes);
// Text of a picture's size for a finding: "width x height".
std::string SizeText(QSize size);
// A picture's bytes as the contact sheet decodes them for a side x side
// square within a budget: a thumbnail of `drawn` or none (an empty `drawn`:
// none), and the budget given back.
Finding CheckAsTheSheetDecodes(QByteArray bytes, int side, QSize drawn);

} // namespace fuzzcheck
