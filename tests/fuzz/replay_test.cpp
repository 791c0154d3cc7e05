// Every input kept for a fuzz target (its corpus and every input that ever
// broke it) goes through the target's check again.

#include "checks/checks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace fuzzcheck {
// Lets gtest show a Target by its name in failure messages and in the parameter description,
// instead of dumping the struct's bytes.
void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.name;
}
} // namespace fuzzcheck

namespace {

struct Input {
    QString relative; // e.g. "corpus/records/abc"
    QByteArray bytes;
};

// Gathers every regular file, hidden ones included, from corpus/<target> and then crashes/<target>
// under the fuzz folder, each folder sorted by name. A folder that does not exist gives no
// entries, and a file that fails to open is skipped without a message.
std::vector<Input> KeptInputs(const std::string& target)
{
    std::vector<Input> inputs;
    const QDir fuzz(QStringLiteral(PELLUCINE_FUZZ_DIR));
    for (const char* kind : {"corpus", "crashes"}) {
        const QString folder = QString::fromLatin1(kind) + u'/' + QString::fromStdString(target);
        const QStringList names = QDir(fuzz.filePath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : names) {
            QFile file(fuzz.filePath(folder + u'/' + name));
            if (file.open(QIODevice::ReadOnly))
                inputs.push_back({folder + u'/' + name, file.readAll()});
        }
    }
    return inputs;
}

class Replay : public ::testing::TestWithParam<fuzzcheck::Target> {};

TEST_P(Replay, EveryKeptInputKeepsTheProperty)
{
    const fuzzcheck::Target target = GetParam();
    const std::vector<Input> inputs = KeptInputs(target.name);
    // Fails the target outright when nothing is kept for it, so a misspelt folder cannot make the
    // test pass on zero inputs.
    ASSERT_FALSE(inputs.empty()) << "no kept input for " << target.name;
    for (const Input& input : inputs) {
        // A default-constructed Finding means the property held; the input's relative path tells
        // which file broke it.
        EXPECT_EQ(target.check(input.bytes), fuzzcheck::Finding()) << input.relative.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(fuzzcheck::Targets()),
                         [](const ::testing::TestParamInfo<fuzzcheck::Target>& info) {
                             // Each test is named after its target, so target names must be unique
                             // and usable as gtest names.
                             return std::string(info.param.name);
                         });

} // namespace
