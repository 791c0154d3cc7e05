#include "app/resources.h"
#include "app/testapp.h"
#include "framework/nilobject.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

void WritePng(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "PNG"));
}

} // namespace

TEST(ResourcePictures, ShippedPicturesLoadWithTheSizesTheirUsersNeed)
{
    testapp::AppFolder folder;
    struct Case { const char* what; fw::PicturePtr (*get)(); int w; int h; };
    const Case exact[] = {
        {"Logo_made_Quarnel", Resources::Logo_made_Quarnel, 136, 87},
        {"ControleurV", Resources::ControleurV, 6, 25},
        {"BoutonOK", Resources::BoutonOK, 32, 32},
        {"BoutonCancel", Resources::BoutonCancel, 32, 32},
        {"BoutonWeb", Resources::BoutonWeb, 32, 32},
        {"Fond_Bouton_Bleu_MasqueOn", Resources::Fond_Bouton_Bleu_MasqueOn, 32, 32},
        {"Fond_Bouton_Bleu_MasqueOff", Resources::Fond_Bouton_Bleu_MasqueOff, 32, 32},
    };
    for (const Case& c : exact) {
        SCOPED_TRACE(c.what);
        const fw::PicturePtr p = c.get();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Width(), c.w);
        EXPECT_EQ(p->Height(), c.h);
    }
    // Tool icons fit their 24 x 24 bevel buttons.
    for (auto get : {Resources::BoutonRotationGauche, Resources::BoutonRotationDroite, Resources::BoutonFlipAxeH,
                     Resources::BoutonFlipAxeV}) {
        const fw::PicturePtr p = get();
        ASSERT_NE(p, nullptr);
        EXPECT_LE(p->Width(), 24);
        EXPECT_LE(p->Height(), 24);
    }
    // The icon's mask is drawn unscaled into the icon's own mask: same size.
    ASSERT_NE(Resources::IconeApplication(), nullptr);
    ASSERT_NE(Resources::IconeApplicationMasque(), nullptr);
    EXPECT_EQ(Resources::IconeApplication()->Width(), Resources::IconeApplicationMasque()->Width());
    EXPECT_EQ(Resources::IconeApplication()->Height(), Resources::IconeApplicationMasque()->Height());
    // The "on" mask shows the face opaque in the middle; the "off" one fades it.
    const QColor on = Resources::Fond_Bouton_Bleu_MasqueOn()->image().pixelColor(16, 16);
    const QColor off = Resources::Fond_Bouton_Bleu_MasqueOff()->image().pixelColor(16, 16);
    EXPECT_LT(on.value(), off.value());
}

// The turn buttons' arrows, head at the top: the one that turns the picture
// to the left (BevelButton3) goes round anticlockwise, so its arc runs down
// the right-hand side; the other mirrors it.
TEST(ResourcePictures, TurnArrowsGoTheirButtonsWay)
{
    testapp::AppFolder folder;
    auto weightOfHalves = [](const fw::PicturePtr& p) {
        const QImage image = p->image().convertToFormat(QImage::Format_ARGB32);
        int left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                (x < image.width() / 2 ? left : right) += qAlpha(image.pixel(x, y));
        return std::make_pair(left, right);
    };
    const auto [leftTurnLeft, leftTurnRight] = weightOfHalves(Resources::BoutonRotationGauche());
    EXPECT_GT(leftTurnRight, leftTurnLeft);
    const auto [rightTurnLeft, rightTurnRight] = weightOfHalves(Resources::BoutonRotationDroite());
    EXPECT_GT(rightTurnLeft, rightTurnRight);
}

TEST(ResourcePictures, DecomposedFileName)
{
    const QByteArray bytes = Resources::ControleurVFileName().toUtf8();
    EXPECT_EQ(bytes, QByteArray("Contro\xcc\x82leurV.png"));
    EXPECT_EQ(bytes.size(), 17);
    EXPECT_TRUE(QFile::exists(testapp::ShippedResourcesPath() + "/" + Resources::ControleurVFileName()));
}

TEST(ResourcePictures, CachedOnceLoadedAndRetriedWhileMissing)
{
    testapp::AppFolder folder(false);
    const QString resources = folder.dir.makeDir("Resources");

    // Missing: nothing kept, tried again at each call.
    EXPECT_EQ(Resources::BoutonOK(), nullptr);
    EXPECT_EQ(Resources::BoutonOK(), nullptr);
    WritePng(resources + "/BoutonOK.png", 32, 32);
    const fw::PicturePtr first = Resources::BoutonOK();
    ASSERT_NE(first, nullptr);

    // Loaded: the very same object, even once the file has gone.
    ASSERT_TRUE(QFile::remove(resources + "/BoutonOK.png"));
    EXPECT_EQ(Resources::BoutonOK(), first);

    // A change made through it stays for every later caller.
    first->Mask(true);
    EXPECT_TRUE(Resources::BoutonOK()->HasMask());

    // A file that is no picture reads as missing.
    folder.dir.writeFile("Resources/BoutonCancel.png", "not a picture");
    EXPECT_EQ(Resources::BoutonCancel(), nullptr);
}

TEST(ResourcePictures, PrecomposedNameDoesNotStandForTheDecomposedOne)
{
    testapp::AppFolder folder(false);
    const QString resources = folder.dir.makeDir("Resources");
    WritePng(resources + QString::fromUtf8("/Contr\xc3\xb4leurV.png"), 6, 25);
    EXPECT_EQ(Resources::ControleurV(), nullptr);
    WritePng(resources + "/" + Resources::ControleurVFileName(), 6, 25);
    EXPECT_NE(Resources::ControleurV(), nullptr);
}

TEST(ResourcePictures, MissingResourcesFolderGivesNothing)
{
    testapp::AppFolder folder(false);
    EXPECT_EQ(Resources::Logo_made_Quarnel(), nullptr);
    EXPECT_EQ(Resources::ControleurV(), nullptr);
}
