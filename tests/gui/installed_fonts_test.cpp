// The font files the product installs for the fonts singleton: each carries the family
// name the views ask for, alone, so that a text set in "RobotoBold" is set in that face
// and not in a fallback.

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringList>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class FontsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_app = std::make_unique<QGuiApplication>(m_arguments.Count(), m_arguments.Values());
    }
    void TearDown() override { m_app.reset(); }

private:
    zolm_test::ProgramArguments m_arguments{"installed_fonts_test"};
    std::unique_ptr<QGuiApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FontsEnvironment);

TEST(InstalledFonts, EachFileIsTheFamilyTheViewsAskForInItsWeight)
{
    struct Case {
        const char* family;
        int weight;
    };
    const Case cases[] = {
        {"RobotoLight", QFont::Light},
        {"RobotoRegular", QFont::Normal},
        {"RobotoMedium", QFont::Medium},
        {"RobotoBold", QFont::Bold},
    };
    for (const auto& c : cases) {
        const QString family = QString::fromLatin1(c.family);
        const QString file = QStringLiteral(ZOLM_FONT_DIR "/") + family + QStringLiteral(".ttf");
        const int id = QFontDatabase::addApplicationFont(file);
        ASSERT_NE(id, -1) << file.toStdString();
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{family}) << c.family;

        // A text asking for the family alone, as the views do, is set in this file's face.
        const QFont font(family);
        EXPECT_EQ(QFontInfo(font).family(), family) << c.family;
        EXPECT_EQ(QRawFont::fromFont(font).familyName(), family) << c.family;
        // In its own weight: the family holds this one face.
        const QFontDatabase fonts;
        const QStringList styles = fonts.styles(family);
        ASSERT_EQ(styles.size(), 1) << c.family << ": " << styles.join(", ").toStdString();
        EXPECT_EQ(fonts.weight(family, styles.front()), c.weight) << c.family;
    }
}

} // namespace
