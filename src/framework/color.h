/*
 * Holds a colour as one packed 24-bit integer, masking off anything above bit 23 on construction.
 * It converts to and from QColor through its red, green and blue parts, dropping any alpha.
 */
#pragma once

#include <QColor>
#include <cstdint>

namespace fw {

// A 24-bit RGB colour: red in bits 16-23, green 8-15, blue 0-7.
struct Color {
    std::uint32_t rgb = 0;

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t value) : rgb(value & 0xFFFFFFu) {}
    constexpr int Red() const { return int((rgb >> 16) & 0xFF); }
    constexpr int Green() const { return int((rgb >> 8) & 0xFF); }
    constexpr int Blue() const { return int(rgb & 0xFF); }

    static constexpr Color FromRGB(int r, int g, int b)
    {
        // Each part is masked to 8 bits, so FromRGB(300, 0, 0) keeps 300 & 0xFF = 44 as red rather
        // than spilling into another channel.
        return Color((std::uint32_t(r & 0xFF) << 16) | (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF));
    }
    QColor toQColor() const { return QColor(Red(), Green(), Blue()); }
    static Color fromQColor(const QColor& c) { return FromRGB(c.red(), c.green(), c.blue()); }

    friend constexpr bool operator==(Color a, Color b) { return a.rgb == b.rgb; }
    friend constexpr bool operator!=(Color a, Color b) { return a.rgb != b.rgb; }
};

} // namespace fw
