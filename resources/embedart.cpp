// Writes the committed pictures as pixel arrays into a C++ source file that
// the program compiles in, so that it shows them without decoding a PNG:
//
//     quendle-embedart OUTPUT.cpp NAME=PICTURE.png...
//
// Each NAME becomes the ArtPixels::Picture of that name. Run by the build
// whenever a picture changes; not part of the program.

// Qt
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

// std
#include <cstdio>

namespace {

bool appendPicture(
    QByteArray& arrays, QByteArray& definitions, const QString& name, const QString& path)
{
    const QImage read(path);
    if (read.isNull()) {
        std::fprintf(stderr, "quendle-embedart: cannot read %s\n", qPrintable(path));
        return false;
    }
    const bool alpha = read.hasAlphaChannel();
    // The layout QImage keeps in memory: one native 0xAARRGGBB word a pixel.
    const QImage image = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray array = name.toLatin1() + "Pixels";
    arrays += "alignas(16) const std::uint32_t " + array + "[] = {\n";
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            arrays += "0x" + QByteArray::number(row[x], 16).rightJustified(8, '0');
            arrays += (x % 8 == 7 || x + 1 == image.width()) ? ",\n" : ", ";
        }
    }
    arrays += "};\n\n";
    definitions += QStringLiteral("const ArtPixels::Picture ArtPixels::%1 = { %2, %3, %4, %5 };\n")
                       .arg(name)
                       .arg(image.width())
                       .arg(image.height())
                       .arg(QLatin1String(alpha ? "true" : "false"), QLatin1String(array))
                       .toLatin1();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp NAME=PICTURE.png...\n", argv[0]);
        return 2;
    }
    QByteArray arrays;
    QByteArray definitions;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(u'=');
        if (equals <= 0) {
            std::fprintf(stderr, "quendle-embedart: not NAME=PICTURE: %s\n", argv[i]);
            return 2;
        }
        if (!appendPicture(arrays, definitions, argument.left(equals), argument.mid(equals + 1)))
            return 1;
    }
    const QByteArray out
        = "// Made by quendle-embedart from the committed pictures; do not edit.\n\n"
          "// ours\n#include \"ArtPixels.h\"\n\nnamespace quendle {\n\nnamespace {\n\n"
        + arrays + "} // namespace\n\n" + definitions + "\n} // namespace quendle\n";

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size()
        || !file.flush()) {
        std::fprintf(stderr, "quendle-embedart: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
