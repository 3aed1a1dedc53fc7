// ours
#include "ArtResources.h"

// Qt
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

// std
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quendle {

namespace {

    // Joins the file name onto the resources folder, whose path is fixed when the tests are
    // compiled. The macro has to expand to a string literal, since QStringLiteral takes nothing
    // else.
    QString committed(const char* file)
    {
        return QDir(QStringLiteral(QUENDLE_RESOURCES_DIR)).filePath(QString::fromLatin1(file));
    }

    // QImage's == answers false for images in different formats, so both sides are brought to one
    // format before they are compared. An opaque picture gets alpha 255 throughout.
    QImage comparable(const QImage& image)
    {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The picture is held as a function, not as a pixmap, so that it is made in the test body. A
    // QPixmap needs a running QGuiApplication, which the building of the case list can't count on.
    struct PictureCase {
        const char* file;
        std::function<QPixmap()> compiled;
    };
    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // PictureCase. Without it a failure would print the bytes of the struct.
    void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.file; }

    class CompiledPicture : public ::testing::TestWithParam<PictureCase> { };

    // The program shows the pixels the build took from the PNGs; a stale or
    // mangled copy (channels swapped, alpha not premultiplied) differs here.
    TEST_P(CompiledPicture, IsTheCommittedPictureToThePixel)
    {
        const QImage png(committed(GetParam().file));
        ASSERT_FALSE(png.isNull()) << GetParam().file;
        const QPixmap compiled = GetParam().compiled();
        EXPECT_EQ(compiled.size(), png.size());
        // Has to look at the pictures before `comparable`, which gives both sides a format with
        // alpha and so hides a difference here.
        EXPECT_EQ(compiled.hasAlphaChannel(), png.hasAlphaChannel());
        EXPECT_TRUE(comparable(compiled.toImage()) == comparable(png));
    }

    // Needs an entry of exactly this size in the icon: a pixmap scaled from another entry would
    // not match its PNG to the pixel.
    QPixmap icon(int size) { return ArtResources::programIcon().pixmap(QSize(size, size)); }

    // The scale passed in has to agree with the file: 1.0 goes with the plain name, 2.0 with the
    // "@2x" one.
    INSTANTIATE_TEST_SUITE_P(Pictures, CompiledPicture,
        ::testing::Values(PictureCase { "banner.png", [] { return ArtResources::banner(1.0); } },
            PictureCase { "banner@2x.png", [] { return ArtResources::banner(2.0); } },
            PictureCase { "quendle-32.png", [] { return ArtResources::iconPicture(1.0); } },
            PictureCase { "quendle-32@2x.png", [] { return ArtResources::iconPicture(2.0); } },
            PictureCase { "quendle-48.png", [] { return icon(48); } },
            PictureCase { "quendle-64.png", [] { return icon(64); } },
            PictureCase { "quendle-128.png", [] { return icon(128); } },
            PictureCase { "quendle-256.png", [] { return icon(256); } }),
        [](const auto& info) {
            std::string name = info.param.file;
            // The cast keeps a negative char out of isalnum, where it would be undefined
            // behaviour.
            for (char& c : name)
                c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            return name;
        });

    // The colour type in a PNG's header: 6 is RGBA, 2 is RGB without alpha.
    int pngColourType(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // The colour type is byte 25: 8 bytes of signature, 4 of length, 4 of "IHDR", 4 of width,
        // 4 of height and 1 of bit depth come before it. A shorter or different file gives -1,
        // which is no colour type and so fails the caller's check.
        const QByteArray head = file.read(26);
        if (head.size() < 26 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
            return -1;
        return static_cast<unsigned char>(head[25]);
    }

    TEST(ArtTest, TheIconsAreTilesOnATransparentGround)
    {
        for (const char* file : { "quendle-32.png", "quendle-32@2x.png", "quendle-48.png",
                 "quendle-64.png", "quendle-128.png", "quendle-256.png" }) {
            SCOPED_TRACE(file);
            EXPECT_EQ(pngColourType(committed(file)), 6);
            const QImage image(committed(file));
            ASSERT_FALSE(image.isNull());
            // Serves as both the right column and the bottom row, so the icons are taken to be
            // square: 31 for a picture of 32 by 32.
            const int last = image.width() - 1;
            for (const QPoint corner :
                { QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last) })
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        }
        for (const char* file : { "banner.png", "banner@2x.png" })
            EXPECT_EQ(pngColourType(committed(file)), 2) << file;
    }

} // namespace

} // namespace quendle
