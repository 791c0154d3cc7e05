#include "app/resources.h"
#include "app/testapp.h"
#include "controls/classbouton.h"
#include "framework/nilobject.h"
#include "framework/testing.h"
#include "framework/window.h"

#include <QFile>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A window holding one picture button, recording what its owner sees.
class BoutonHost : public fw::Window {
public:
    BoutonHost() : fw::Window(QStringLiteral("BoutonHost")) {}

    ClassBouton* bouton = nullptr;
    fw::PicturePtr face;
    QStringList events;

protected:
    void CreateControls() override
    {
        bouton = AddControl<ClassBouton>(QStringLiteral("CanvasBouton"));
        bouton->SetBounds(10, 10, 32, 32);
        bouton->Open_Individuel = [this] {
            events << QStringLiteral("open masks:%1 drawn:%2")
                          .arg(bouton->ImageFondMasqueOn ? "set" : "none", bouton->Backdrop() ? "yes" : "no");
            bouton->ImageFond = face;
        };
        bouton->MouseDown_Individuel = [this] {
            events << QStringLiteral("down etat:%1").arg(bouton->EtatBouton ? "on" : "off");
        };
    }
};

// The mask's grey at a point of the button's current look.
int MaskGrey(const ClassBouton& b, int x, int y)
{
    const fw::PicturePtr mask = b.Backdrop()->Mask(false);
    return mask ? mask->image().pixelColor(x, y).red() : -1;
}

// Records messages like the scripted dialogs, and removes a folder at the
// first one.
class RemovingDialogs : public fw::testing::ScriptedDialogs {
public:
    explicit RemovingDialogs(const QString& folder) : folder_(folder) {}
    void MsgBox(const QString& text) override
    {
        ScriptedDialogs::MsgBox(text);
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder_).toStdString()), ec);
    }

private:
    QString folder_;
};

} // namespace

TEST(ClassBouton, LooksAndEventOrder)
{
    testapp::AppFolder folder;
    // A face smaller than the control: the look takes the face's size.
    fw::PicturePtr face = fw::NewPicture(20, 12, 32);
    face->image().fill(QColor(0, 0, 255));

    auto* host = new BoutonHost();
    host->face = face;
    host->Build();
    ClassBouton& b = *host->bouton;

    // Opened: the owner's handler ran first, then the masks, then the "on" look.
    ASSERT_EQ(host->events, QStringList{"open masks:none drawn:no"});
    EXPECT_EQ(b.ImageFondMasqueOn, Resources::Fond_Bouton_Bleu_MasqueOn());
    EXPECT_EQ(b.ImageFondMasqueOff, Resources::Fond_Bouton_Bleu_MasqueOff());
    EXPECT_TRUE(b.EtatBouton);
    ASSERT_NE(b.Backdrop(), nullptr);
    EXPECT_EQ(b.Backdrop()->Width(), 20);
    EXPECT_EQ(b.Backdrop()->Height(), 12);
    EXPECT_EQ(b.Backdrop()->image().pixelColor(5, 5), QColor(0, 0, 255)); // drawn unscaled from the corner
    const int onGrey = Resources::Fond_Bouton_Bleu_MasqueOn()->image().pixelColor(10, 6).red();
    const int offGrey = Resources::Fond_Bouton_Bleu_MasqueOff()->image().pixelColor(10, 6).red();
    ASSERT_NE(onGrey, offGrey);
    EXPECT_EQ(MaskGrey(b, 10, 6), onGrey);

    // First press: the "off" look is in place before the owner hears of it.
    const fw::PicturePtr onLook = b.Backdrop();
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host->events.last(), "down etat:off");
    EXPECT_FALSE(b.EtatBouton);
    EXPECT_NE(b.Backdrop(), onLook); // a new picture at every drawing
    EXPECT_EQ(MaskGrey(b, 10, 6), offGrey);

    // Release: nothing changes.
    const fw::PicturePtr offLook = b.Backdrop();
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.Backdrop(), offLook);
    EXPECT_FALSE(b.EtatBouton);
    EXPECT_EQ(host->events.size(), 2);

    // Second click: "on" again.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host->events.last(), "down etat:on");
    EXPECT_TRUE(b.EtatBouton);
    EXPECT_EQ(MaskGrey(b, 10, 6), onGrey);
    host->Close();
}

TEST(ClassBouton, NoFaceIsTheNilObjectError)
{
    testapp::AppFolder folder;
    ClassBouton b(nullptr);
    EXPECT_FALSE(b.EtatBouton);
    EXPECT_THROW(b.DessinBoutonOn(), fw::NilObjectException);
    EXPECT_THROW(b.DessinBoutonOff(), fw::NilObjectException);
    EXPECT_FALSE(b.EtatBouton);
    EXPECT_EQ(b.Backdrop(), nullptr);
}

TEST(ClassBoutonDeathTest, AWindowWhoseButtonHasNoFaceEndsTheProgramCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testapp::AppFolder folder;
            // The program ends without unwinding: the folder goes when the
            // shut-down message is shown, the last thing before the end.
            fw::SetDialogProvider(std::make_unique<RemovingDialogs>(folder.dir.path()));
            auto* host = new BoutonHost(); // its owner hands the button no face
            host->Build();
        },
        testing::ExitedWithCode(1), "NilObjectException");
}
