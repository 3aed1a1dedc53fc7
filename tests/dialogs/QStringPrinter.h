#pragma once

// Qt
#include <QString>

// std
#include <ostream>

QT_BEGIN_NAMESPACE

// Failure messages show NULs, which the dialog buffers are full of.
inline void PrintTo(const QString& text, std::ostream* os)
{
    QString shown = text;
    shown.replace(QChar(u'\0'), QStringLiteral("\\0"));
    *os << '"' << shown.toStdString() << '"';
}

QT_END_NAMESPACE
