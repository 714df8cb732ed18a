#pragma once
// The one place where UTF-8 texts of the non-UI layers meet QString.
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

inline QString ToQ(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQ(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
