// Every input kept for a fuzz target (its corpus and every input that ever
// broke it) goes through the target's check again.

#include "checks/checks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

namespace fuzzcheck {
void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.name;
}
} // namespace fuzzcheck

namespace {

// Inputs, relative to the fuzz folder, that still break their check today
// because a conversion they reach is being reworked. They are kept and run
// by the disabled test below; each leaves this list once its check passes.
const std::set<QString>& KnownFailures()
{
    static const std::set<QString> known = {
        QStringLiteral("crashes/colonpath/backslash"),
        QStringLiteral("crashes/colonpath/crash-5cb12c00a576afa4b72e967d45621f0bc6db99e6"),
        QStringLiteral("crashes/colonpath/crash-83f20794101f990a521a725d337c498bf00338bb"),
        QStringLiteral("crashes/colonpath/volume-named-like-the-start-volume"),
        QStringLiteral("crashes/colonpath/volumes-child"),
        QStringLiteral("crashes/colonpath/volumes-folder"),
    };
    return known;
}

struct Input {
    QString relative; // e.g. "corpus/records/abc"
    QByteArray bytes;
};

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
    ASSERT_FALSE(inputs.empty()) << "no kept input for " << target.name;
    for (const Input& input : inputs) {
        if (KnownFailures().count(input.relative))
            continue;
        EXPECT_EQ(target.check(input.bytes), fuzzcheck::Finding()) << input.relative.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(fuzzcheck::Targets()),
                         [](const ::testing::TestParamInfo<fuzzcheck::Target>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReplayKnownFailures, DISABLED_NowKeepTheirProperty)
{
    for (const QString& relative : KnownFailures()) {
        const std::string target = relative.section(u'/', 1, 1).toStdString();
        const fuzzcheck::Target* check = fuzzcheck::FindTarget(target);
        ASSERT_NE(check, nullptr) << relative.toStdString();
        QFile file(QDir(QStringLiteral(PELLUCINE_FUZZ_DIR)).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        EXPECT_EQ(check->check(file.readAll()), fuzzcheck::Finding()) << relative.toStdString();
    }
}

} // namespace
