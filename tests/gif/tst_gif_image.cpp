/*
 * Checks the GIF decoder TGIFImage against pictures whose pixels are known in advance, against
 * Qt's own GIF plugin and against damaged data. Small helpers each return one block of a GIF as
 * bytes, and a test file is their sum in stream order: Screen, optional extensions, Frame, image
 * data, trailer. LZW codes pass through Codes, GrowingCodes or Literals into ImageData, which
 * packs the bits. Expected pixels come from separate functions that apply the same colour formula,
 * so both sides must change together. The test slots share no state; rows reach them through the
 * matching _data slots.
 */
#include "gif_image.h"

#include <QFile>
#include <QtTest>
#include <utility>

namespace {

constexpr QRgb kClear = 0; // what the decoder gives a transparent pixel
constexpr char kTrailer = ';';

// GIF stores its 16-bit numbers low byte first: 300 becomes 2C 01. Values above 65535 lose their
// upper bits.
QByteArray Le16(int value)
{
    QByteArray out;
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
    return out;
}

// Three bytes per colour, with the alpha dropped. Nothing is padded, so the number of colours has
// to be the power of two that TableBits announces, or the blocks after the table would be read
// from the wrong place.
QByteArray ColorTable(const QList<QRgb> &colors)
{
    QByteArray table;
    for (const QRgb color : colors) {
        table += char(qRed(color));
        table += char(qGreen(color));
        table += char(qBlue(color));
    }
    return table;
}

// A table of 2^(bits + 1) entries; callers pass 2, 4, 8 or 16 colours.
int TableBits(qsizetype count)
{
    // Finds the smallest size field whose table holds count entries: 2 colours give 0, 4 give 1,
    // and 16 give 3 because 2 << 3 is 16.
    int bits = 0;
    while ((qsizetype(2) << bits) < count)
        ++bits;
    return bits;
}

// Signature and logical screen, followed by the global colour table when colours are given.
QByteArray Screen(int width, int height, const QList<QRgb> &global, QByteArrayView version = "GIF89a")
{
    // The signature and the screen descriptor take 6 + 7 = 13 bytes, so a global table starts at
    // offset 13. The rows that cut a file at a fixed length count on this.
    QByteArray out = version.toByteArray() + Le16(width) + Le16(height);
    // The top bit announces a table and the low three bits give its size, so 16 colours yield
    // 0x83. Without colours the byte is 0 and the next block follows the descriptor directly.
    out += char(global.isEmpty() ? 0 : 0x80 | TableBits(global.size()));
    out += char(0); // background colour
    out += char(0); // aspect ratio
    return out + ColorTable(global);
}

// An eight-byte graphic control block, to be placed before the frame it applies to. The index is
// written even when enabled is false, so that a test can show that the flag alone decides whether
// it counts.
QByteArray Transparency(int index, bool enabled = true)
{
    QByteArray out("\x21\xF9\x04", 3);
    out += char(enabled ? 0x01 : 0x00);
    out += Le16(0); // delay
    out += char(index);
    return out + char(0);
}

// A ten-byte image descriptor, plus a local table when colours are given. The interlace bit (0x40)
// stays clear, so frames made here store their rows from top to bottom; interlacing is covered by
// InterlacedGif().
QByteArray Frame(int left, int top, int width, int height, const QList<QRgb> &local = {})
{
    QByteArray out = ',' + Le16(left) + Le16(top) + Le16(width) + Le16(height);
    out += char(local.isEmpty() ? 0 : 0x80 | TableBits(local.size()));
    return out + ColorTable(local);
}

// LZW codes of the given widths, packed least significant bit first, as image data in sub-blocks.
QByteArray ImageData(int minCodeSize, const QList<std::pair<int, int>> &codesAndWidths)
{
    // Worked example: minimum code size 4 and the 5-bit codes 16, 1, 17. The first two give 16 +
    // (1 << 5) = 0x30, which is written with 2 zero bits left over; 17 shifted by those 2 is 0x44.
    // The result is 04 02 30 44 00: code size, block length, two data bytes, terminator.
    QByteArray packed;
    quint32 pending = 0;
    int bits = 0;
    for (const auto &[code, width] : codesAndWidths) {
        pending |= quint32(code) << bits;
        // Writes out every full byte, so fewer than 8 bits are pending before the next code. With
        // codes of at most 12 bits, pending needs no more than 19 of its 32 bits.
        for (bits += width; bits >= 8; bits -= 8, pending >>= 8)
            packed += char(pending & 0xFF);
    }
    // The last, partly filled byte is padded with zero bits at its high end.
    if (bits > 0)
        packed += char(pending & 0xFF);
    QByteArray out(1, char(minCodeSize));
    // A sub-block's length is a single byte, so data is split after 255 bytes: 300 bytes become
    // blocks of 255 and 45. No chunk is empty, which matters because a length of 0 ends the image
    // data.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray chunk = packed.mid(at, 255);
        out += char(chunk.size());
        out += chunk;
    }
    return out + char(0);
}

// Gives every code the same width and checks nothing. That suits streams too short for the decoder
// to widen its codes, and also deliberately invalid ones, as in damagedInputIsNull_data().
QByteArray Codes(int minCodeSize, int width, const QList<int> &codes)
{
    QList<std::pair<int, int>> sized;
    for (const int code : codes)
        sized += {code, width};
    return ImageData(minCodeSize, sized);
}

// Codes as wide as a decoder expects them while its table fills: one bit more once the next free entry needs
// it, at most 12; the first code after a clear adds no entry.
QByteArray GrowingCodes(int minCodeSize, const QList<int> &codes)
{
    // The clear code and the end code after it take two table entries, so the first free one is
    // clear + 2. For a minimum code size of 2 these are 4, 5 and 6, and codes start 3 bits wide.
    const int clear = 1 << minCodeSize;
    QList<std::pair<int, int>> sized;
    int width = minCodeSize + 1;
    int next = clear + 2;
    bool afterClear = true;
    for (const int code : codes) {
        // The width is recorded before it is updated, so a clear code is still written at the old
        // width and the reset applies from the code after it.
        sized += {code, width};
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            afterClear = true;
            continue;
        }
        // The order of the conditions matters: next goes up only for a code that really adds an
        // entry, and stops at 4096. With a minimum code size of 2, the second and third literals
        // after a clear raise next from 6 to 8, which is 1 << 3, so the fourth literal is 4 bits
        // wide.
        if (!afterClear && next < 4096 && ++next == (1 << width) && width < 12)
            ++width;
        afterClear = false;
    }
    return ImageData(minCodeSize, sized);
}

// Each index as a literal between a clear code (16) and an end code (17). With a minimum code size of 4 the
// codes stay 5 bits wide for up to 14 pixels, so no row depends on the decoder's own rule for widening them.
QByteArray Literals(const QList<int> &indices)
{
    // The first free entry is 18 and the first literal adds none, so 14 literals fill entries 18
    // to 30. A fifteenth would bring the next free entry to 32, and the end code would then have
    // to be 6 bits wide. The indices must also be below 16, since 16 and 17 are the clear and end
    // codes.
    Q_ASSERT(indices.size() <= 14);
    return Codes(4, 5, QList<int>{16} + indices + QList<int>{17});
}

QByteArray FromBase64(const char *text)
{
    return QByteArray::fromBase64(QByteArray(text));
}

// Two files written by ImageMagick 6.9, so that the decoder meets an encoder other than the helpers above.
// Both were drawn as PPM in the colours of IndexColor and saved by `convert in.ppm -strip [-interlace GIF]
// out.gif`.
QByteArray InterlacedGif()
{
    // 5 x 19, interlaced; pixel (x, y) has index 5y + x.
    return FromBase64(
        "R0lGODlhBQATAPYAAAAAAB97BRF1CwNvERdTLQlNMyVZJzNfIV1xD09rFUFlG0dDPVVJNx0xTw8rVQElWys3STk9QwcDfRUJdz8b"
        "ZTEVayMPcU0hX1snWRTkHD72CiLqFjDwEAbeIhrCPijIODbOMkz8BETULFLaJgy8RC6mWjysVASUbBKaZjSEfCCgYEqyTli4SF6W"
        "akKKdlCQcApyjhh4iCZ+gjpinh5WqgJKthBQsCxcpEhomFZukk5GulxMtAgo2BYu0iQ0zDI6xg4G+hwM9CoS7jgY6FQk3EYe4loC"
        "/kBAwA3hnxvnmTfzjSntkz3Rry/LtSHFu0X5h1P/gUvXqVndowW5xxO/wSej3TWp1wuX6Rmd4y2B/zuH+VG1y0Ov0VeT7UmN8wAA"
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAACH5BAAAAAAALAAAAAAFABMAQAdhgAAPNQMnH0tCEDcvWyNQRBkTPQQxJkwaFEcwVyRIQDQB"
        "Kk4bPwcpViBFCzheK0YYOwgtUx0SPAUONgIoVFgeSUENFj4GMlVZJU0cFUpDETNaCi5cIk9RIRc6CQw5XSxSgQA7");
}

QByteArray NoiseGif()
{
    // 64 x 64, the pixels of NoisePixels(): 256 colours that hardly compress, so the codes widen to 12 bits
    // and the encoder clears the full table once on the way.
    return FromBase64(
        "R0lGODlhQABAAPcAAAAAAB97BRF1CwNvERdTLQlNMyVZJzNfIV1xD09rFUFlG2t3CXl9A0dDPVVJN39bJXFVK2NPMR0xTw8rVQEl"
        "Wys3STk9QwcDfRUJdz8bZTEVayMPcU0hX1snWXczTWktU30Rb28LdWEFe41hH5tnGbdzDaltE71RL69LNaFFO8V5B9N/AedjHfVp"
        "F8tXKdldI+1BP/tHOYU5R5M/QacjXbUpV4sXaZkdY60Bf7sHed87RdE1S8MvUdcTbckNc+UZZ/MfYRTkHD72CiLqFjDwEAbeIhrC"
        "PijIODbOMkz8BG7mGnzsFETULFLaJnTEPGDgIAy8RC6mWjysVASUbBKaZjSEfCCgYEqyTli4SGa+QnqiXl6WakKKdlCQcGycZIry"
        "Dpj4CKb+ArriHp7WKoLKNpDQMKzcJMjoGNbuEuT0DPL6Bs7GOtzMNOrSLvjYKIioWJauUqS0TLK6Ro6GepyMdKqSbriYaNSkXP62"
        "SuKqVvCwUMaeYtqCfuiIePaOcsDAQApyjhh4iCZ+gjpinh5WqgJKthBQsCxcpEhomFZukmR0jHJ6hk5GulxMtGpSrnhYqAgo2BYu"
        "0iQ0zDI6xg4G+hwM9CoS7jgY6FQk3H42ymIq1nAw0EYe4loC/mgI+HYO8kBAwJRknL52iqJqlrBwkIZeoppCvqhIuLZOssx8hO5m"
        "mvxslMRUrNJapvREvOBgoIw8xK4m2rws1IQU7JIa5rQE/KAg4Moyztg4yOY+wvoi3t4W6sIK9tAQ8Owc5A3hnxvnmTfzjSntkz3R"
        "ry/LtSHFu0X5h1P/gWfjnXXpl0vXqVndo23Bv3vHuQW5xxO/wSej3TWp1wuX6Rmd4y2B/zuH+V+7xVG1y0Ov0VeT7UmN82WZ53Of"
        "4YCAgJ/7hZH1i4PvkZfTrYnNs6XZp7Pfod3xj8/rlcHlm+v3ifn9g8fDvdXJt//bpfHVq+PPsZ2xz4+r1YGl26u3ybm9w4eD/ZWJ"
        "97+b5bGV66OP8c2h39un2fezzemt0/2R7++L9eGF+yH5BAAAAAAALAAAAABAAEAAAAj+APdkirdAWYw8MTD5OaFjSaV/9CjY07Ar"
        "0aIJDZBlobeszhspy9oketaslYwUuKRgckAsWKxtHfgUYgAmlTsjn+ZYe3EDXoAMSFRhe8Thly5RYfikKTWHjTBmjNgl+rfJSgx4"
        "97A4K6OiAJtj+epUQ3SjyYom74p4a1ODV5FnYLTJoUDIzKQ3Gug04VQPAhJ42fxYkBBJ1xsnLcAsIdBIQQ5mEOZM2LRMHQVgxA4M"
        "+/ZHwrhfv+QdGJFpCzwhuTw5CTPoHo8ZAk4pUqfv1qsn/4DYKwAA2Sh3BmwV00BvnSYVpxJkilJgQShvpJiZGNNJGqdN3VCZawAl"
        "zDhLuMz+xLCFrgQDSYs20ELUTUUYGjJK9IBVJo28CEyaZHFH54CBdFvUIQY3TyCgDASZiGICLNlMAwEPt2zxgyUHmPHGNVmk0Ewy"
        "yChiygf+hJAIF7ZIcI0KheyTAy3GiBLCL6hckooh/eSAyTWVNHNBKNDMAAItPNyxxzgiXEPBJZfQYE87U/yCAQndBADOOnF88MYS"
        "3qBCAR8zEGCMDVTIUcgBjXSBxj+JxIEDF1c0Uk4pIvAzABX/TEBCG4IcIgIbmiCyADNBvDKADFcswgkfcJwBQiU7OCPED7Rsgo01"
        "XgzgDDnokGNFNBxkkkUXFCDxxwF1+nBJFPwIM00CW9yzgzb+NlRzTD/eZKCKAQZE08wvAqCQhACwTHIHHw/gEkk2/4SxBgjnxKKJ"
        "Pc+kQU8Sg5xDDhTL3NAAFp2c8MgSYoAKAzBtfKHNG6qgEYQM8pByyC7RwEYNBZX0cAQ2RLBACiQwMHDDM9e0MogHOAxTixvq3DLA"
        "EK34sAc0E0yxhhYZ/OHJIeYs4kgBvHABwCJbKFCFG3B8kMEJg2DxjQ3/pDLKPbSU40EK0eABhDKy3ONOMAL8os42orQjwg9bFMFO"
        "NOp8Ig4CrihxRSo1YJJJOxicYUtPjWwijT9B7PEDIHRMU4sESayRSBFscCGAASzAEcIExQyjQzrZNPCLDhU4sor+ByOsw88L6dTw"
        "CjqLzGLEHFwEIcEXSlhDyyAxSPODH2n84Y0xaFgCjj335OMIK/bAsosOcuzDwD5PZLNKNcM0E4ULdCjQDDTjuIMIFhhcQMAr88hg"
        "TQSn+CEMFdgA4Ig+qigiSRM2sFINAjlEE8goK4jDjhy2LEOEGvqscw4HjiiDBB0IPJJLL/jQ8ssPZQhASikTiNxNGOKcwA8xj9jd"
        "RT30AGOPOw8IRTCQkIYQWOASxIACOAYhAx1cQxaIeEEicsCAejDgBHdARBfeYYJtIIAAS3iGNKjQiAQggxRT+McYAkEOAAwCDy5g"
        "RSX2UYEuXCITjMjBM1RgBR7gYRj+cSDCBNLQAECkoQkU0AIB4qGBbnTDGtHoBDUwkApSDAED1OjGDnKRhlRgAQUhcAYIZECHaDjC"
        "CbbQwxESsI90sOESACAHK1SBCUa04wVtwAEveoCOaUiCFYk4hQ1cgIkFoGAT3LrAMvAAgCLoIAW5CMQyxHCODmxgFR0gxCaIwAUj"
        "3KEXk1hEGbLABS+8YxQ7gIEHhEAEVMRCfSKIgh9GYQRt6CMFEhDHKXahhkskQgwLkMctjtGJY/iBGc+IRywCMI5VXGEYPTAGBcSR"
        "hjgAAAx+iAEHSqEITlhjGWZoAQOQQIw23IITKOgCJ7IgjmJw4Rv3+EQrfrGIEbgDC/z+IcAOjoCFCEBDCUxYABniIAYwcEMXOWAH"
        "HXCihgAI4waaOMMSOhCDdBiBE/1Yhh9UoA8p8AMCcOgFBCqBi18c4ga96AQVrtELACSDHskRQxb+QIt19GIftSjFDzKAAgc4oAV2"
        "YEQWKHAIELBCDpc4AhQSoQxzEIAOw0jDBeQhhStQAQ/NaF8RbtAGdYBgB0BQAyxYYIAg0GENQcDDKqbBjGIE4whyCMUBJkCONADC"
        "GC7wxikE8ApvCKMWgSCAP7LRCGuUghwjeIAFyCAOEEDABGxARi+GwIkACEAe7eDHGIgQAlSoIh3JiMI4QrGMB3ygGxzogwzGsIwp"
        "gAILRuj+QQzmIAVT/MIY8/AmJdaQhz1cghcjkEQNmDqMfEgDHsuYRSRg4Y1USEIKh1jAGqjhhzrwgRKK4EEw+mECSJRgDmlYwRdI"
        "kA4NZGK6HHCDP8Axhnuogg+gJAUPuPELU0giC//YxRwKIY03IKAIh2hAPYxhjb0JIBhTyEUWmsEJEKAhBTFgxiWkAQoCGGIACGCG"
        "t1ZQgG18AhqASAEyICAHFkgDH3/IgQVMMYd6HCMX6PjGFzqBihf0oAkZaEUt1IGAAowhCAlgQxJkcIw+mGEckEDCKJgwC0l04wrR"
        "wAA2MvAIXMwADjF4AQNksQJA7OIHjYCHOr5xh0M04RUlCMH+JkiAi3c8AQ9MQIA/GoAGQUCAHaZwBAikkYcHeAEClmhCGdCBg1tE"
        "Iwo8yOg+KIABS/BhAhRgwi0aoA8aIOMZldCCNAZAhnjM4B6yeAIMHKCPEWQBGgyIxD0eQYNAoAIeYIiBFZhACSWMYwtvEEQQYnGE"
        "RFihD1mAgSqY4AFaPAEXzXhCAGrxAREsIAc5cBkTXoCHbziBE4PIxDJgUYx2qKMPeuAEEFDRDFfsgAQwIAE1nDAMc9iAAiGgwR+u"
        "AY8pcAAGSkhBJlgBDB00gA9WYMQLUECGGFxgE59YQiNe4Q5ZuGEKdKAHMb7RiTu8IhJaQEM9+LGEc1hjBcFoRAj+mlEOZThhBuQw"
        "gh1YMYIC6KITgDBFAVBQD30YYBkEcAIGnrGEEEDCC764xSE0sAdRGIIEjciHGCwQmTfQgRuXUAcrHqEHDHAgBq3wwDKOcQ4LSGEf"
        "/hBHG7hRgVYUQxiqkOAZJGEKEcxBDK/owzDQQQMb7EIZGriDBcrQhnJMYAP9EAUhFiCHE7TiDnOIhgtSIAwuPMMD+ZgEMMaxAnlo"
        "oQqioEMW5BCENKjCHgBQQT8wYYILTAANXfAFKXRwiB7MQx3OyMEVXEELJpQiF6E4gwAogAJfKGMa0oiENv4QCziEIwHhmAEpakCC"
        "EgyiEBQwRSHkwAY9iEEMFYCAEzD+cQ8blMMG9bgFA8UwAEmEgg1MGEAMRp6EblyCH1pAxSmYsIYLxAAFewAHBjqBAC8QIB2QYFS5"
        "wAx4EA4Y8A/iYAs5cAo3MASi4Au4oAr6wAAGkAk3IASS1Q6zEASQIAbo0B5oIAy5kAEBQAaXYAATcAFhcAkaMAd6QAPKkAxeIAyI"
        "EAloUA59AAn68A+CAAyKUAteQAX4kAQMQAi74AeUEAB4oAaNYApocAvU8AjR8Al3MAt1oAFoQEvT4AC9MADiAAq7MALBIAWjBgXX"
        "YALpsAcOwAkR0AXTIAVowAYOcA5isAfHIA3QIAxbwAWa0QYNsDfdAA1OsAWbIGfEUAX+LqAERBAGHmACd5AHRbALoZAO6dAIb9AJ"
        "JrAGljEAiDALCDAFz/ADhQAEFjAKz6AJ5qAJzJAHzoAGoSAO/vANW2AAhhALIjAM8mAFEuACt9ADbSAL0gAGtrAB1HADkKAAW6AD"
        "zoAEXIAFZAAOPGAHwNAAJBAENhAN+JABuIAFL9AHoFAKk7AJ/zAOBgALh5ACruANkCAMdnAHKnAIVcAO6kAAiaAB/uACsCABZ/AE"
        "+RAFn0AHmqAI1qABj6AGcCAGyHADUOAEf8ALySAL07AFMZAE4ZAJYRANoHAPpUAHeFAM41AFi+AFpPAAmTAprPANKlAH5nAPN1AH"
        "C3AF+ZD+ALZgB4ugDjgAB65gAqzACoPwA28wCPHADA1QBm7gDfugDZXAAGrgDq3QDBDgDZzQAbdgCDKwAB+QBWzgAmVAdYywBjNg"
        "CtQAClPwBkpgA8hQD1RQD7HgDhRQBHogCqhABvtABHWAD2+gCGRgB5uQA/uQAcdACuIgCVXgBe5gBzxwBL+wCY7QAJigCZFADOnw"
        "AHuADnRAZmSQBa5QBEGQDkGACWIwDXXgAcBAADWABGtAAYOwCU5gA7LQB2UgC82wAtSABV6wAVEgADHwDdzgBeDADPfgBOJgAJQw"
        "BLIQDg9ADzgQCXlgD4wgBIhyCI+gBPvgBUkgAtNAD45gQir+8AmwcADNAAeyAAxTcAKTEAzZUQCQkAB64AxWkARQAA3f4APQQAWR"
        "kAAsYAVTQAUNgA2qgAQbMAbAwArgoAMm4Ag0oAkg4AdocAFq8A0sYA7DkAOwUIqAoAnWgAWjMA8Qyg0bYAmDgASi8ABOYAAKsA3B"
        "AAI+wAf4UAsioANBoAXHYA7HsAgaAA6ZgAOjcAQlgA4SCA9l0AAFoAHIUA7iwAhGYAufkArMsAJrEAVC4ACpcA7DEAvOAAsLgH4t"
        "gAlsAA0HIA378Ake0AY7cCgXcACt4AzJMANBMAoZ8AHQUAoGoAGNUI1CQAjwgAzGUApC8ArjcAKvoAgegAFqoAX+nZALP1BwliAO"
        "NYAMuHAJr2AIFMALr2AL8lAJbBAPEKAOxiAMPVAI8CAISoACZgAD8uAMHKAJbxADPQANuLAJtLMARlAE+vAD0bAA/GANLMANHZAD"
        "yVAMSKAOR7AOKjAN/TAHVhAHE6AD8UAIKiAHnEAFOfAHKsAKi5AKd3AGqGCKIrACKwAApuAB1GAHgrANxZoOOmBv+NALg8ABIXAC"
        "THAJGeAIJWAKBpAEgGAJvCAHCMAH1nAPvmAL+XAH11AIq9ANIKAIWyAMySAA6RAMqSANjIAKaTADqvAH7uAB6xCahDAC7XAFmDAA"
        "7sAEaICYs/AODeAJlYAOjTcHkdD+BqoACARwAxWwDa0wAw7wAhtABxzwAGbAC8IwAiKgBnSQAL2QDZLAAhrwCX7ACpMgDSYAQCkQ"
        "B2fwDECgDdWgAM6wCzwQD4UACmkQA3fACQSwDjLgByMwDMvgCHEQDTTQDYIwBM1gDExABaoQAFwICrLACAIiCgDQD5ywARggA7fw"
        "CWeQBdpQAsiQDvMgDV+QDaOwAbHRDEqgA8LACniABXiQB9VAAidgD1fwAKhACNWQAFMgCi3ACQ6ABP/gAwxgA8uQBfJAC+ZQBqNQ"
        "ACcQCNnADV2wAPVQAojHBR6wC3wQAhpQDR5QDIFABzdQDqTQDyDQAofAB0PAPwJwBiP+oAj1YAlsQAMvoAUAYA5+YAUAYASjcADR"
        "kA07UAtsIA5HMAIIAAqCkATLUAJUMAafEAujMAdtUASb0AxnQAgSoA+/oAdcIAeO0AbA0AvmMAJqkA+yoA4coAINIAA9cAe+gAgT"
        "0AUEkARy4AO6yg+8oAcVMAmHAAc+YAhh8Asg6QF9YAc/0AA1AAWPYAsqUAHccASyAAQlQAc9kAlAAAsAwASw8AIzAAPaoAqqsA+8"
        "cA45AAWl8Ab9YAUTIAX6IFTmQAybAAeHsAbd0ApqUA9ysA16cAkcsAVPcAscsA9pAAVi4ANckAx7IAe74AwmUHC3MAyecA/EsAwB"
        "gAP8ggv+8oAAeZALtaALKHAILJQDnFABHvAJWmAPlRANCLANabADxqAJrcAOi8ANKKAEMaAA+oAPWjAKdxAKHgAHb1AE9YBJYZAJ"
        "BOAHbcAV6zAOTMAA8MAMmtAPaYADLNAG4vAGcpAHcuAE7RAKETADHMAMHtALuEAIzCAKcrACfkAED0ANGQAG4jAAHVkL5SAEX2AA"
        "h4AOZ3APyiABHXABSCAJXjAGv4AFZtAInPAO6CANNWAHWrAEw+AAXMAAmHAHKeAFl9ADkNALQDACDtABE5AD7dAHRgAPJiAIuCAJ"
        "HDAAynAH0oAGEaAA4pAAMjAErBAAomAO8pAFrGADWvAKpDD+Az1gDiDQBihwCqCQByxtAI7ABdRADcDADBxgAhSADuvwCcIgDDbg"
        "B/5wDkSwA1MQDguwCVyACuNEDH1AC0twDARgBMcwCFkwAunQABMADQSQATGQCH/wDRvwCpaQBY5oCcxQA5MAAYpgCJ0gDtsADtEw"
        "An4AAwYgD2sADTjQAZ4ABq/QCFcQDjbADVQwC8XgDsYQB8HUA3/gC2SgBSCAATNAA1pADW7ADIeAB26wCo8AChRQdeogkLbgBa2Q"
        "AkuQA6aQB5sgArbgCXhwDJ4xC/YQCKuAAbVwCseAAWWQCwgAB9RQC+OQDLegActQBTngBmwQUsBQAP1AD3mACOD+0A7YcAx8oAjF"
        "sAdpkAvG4AkCgAkSIAVLkAjBwAkqMADNIAE4cAwVEA3cgAh0wA96wAZyYHImUAlmYA2d4ABt8ADrkAhLQA09KASCoL39YAkAAAm8"
        "kA3EQAE6wAXhYApiwAfT0ASN0A9FwAHz0AM1eALsQNXA0AU+cAfrQA96UC4pcAcuQAZqUA1IoAWmygBEEAwAkAUoQAXGQABY4Aiu"
        "IAK1MAiPMA0xIAWDUAARcAVrQAqW4AGvcAKa4AvlcAXdMAsi8AKjAA0RMAFxwAJDMAn/wAZroAg+8Af78A7QoA2o4AjEcAVjgAzK"
        "8AZPAAKj8L5s4AUTUA0lkA6q0AL+vKAFxKAIzAAHNpAB5YAD4SAJKNAGeQALXiANvRACt6AHFiB/P3AO26AOKNAChIIFltAKviAG"
        "kSAMA7AGFUAKlyAHJcADA7AEJzAK/HAO36APyeAO0fAIbkAIn8APAHANe0AKNzAHuLAGnPBm7cAQXNAJWXBtZUALzMAGe9AMoKAI"
        "vwAA3sAPgyABGaAL9XAInnAFnFAOw3AB3eAHPqALjuAC+RABrQACSUAL36AGrWAMsgAGb6AC8AA49mAEjfAbJlAIUiAErkACZ4AF"
        "0uAF1jDtIoAKZkYF3LADlfAIB0AGheAFWAAFaOAOM1AJlIAO0UAHLKAI0bACDvAAAFD+DffwcMVQDM8QA+ywB1iwDzdgAr8wCXwQ"
        "AY8wA14wBzsAANOgCgWQBWlgDUIgDrmQCekAC21AAGF5Bk2gB9RABnTgByJgBdnQCjGgDKAAA8lgBnHABTVQCFygAyvgDOwADKeA"
        "B0kABsCwAS9fAbXQAlsgC2hwBfJQDJMgBMmg096gDgwwDpFAAjXwDS4QCKSABrhgA9sACSEADcpAA7cAAsDQAmgwD9YABmMwCvbg"
        "Co+QANahBnVwAfGwBGGgC/zQCqDQApvQEuF1AF+QCE7wDagABX7wCGaADSSgDqFwDgigB0yQAvlAAw+gAyhwDDCAD8cwCbvACPdw"
        "BfZgDEn78AxY0A08kAsusAPBsAEc0AIiYAAp0AhKwALLYAcpwA2p0AA0QAlnMg8G0ATn4AR+gAXP8Ah4EAwKwAtxige3YAbpMAGN"
        "0AowwAYAEUzbMzHIGq1roakcCFs/eoUgBAvXES9VtumqYojErG9zKADBx0LVqlZvatVzJ0ncJ1lwLBzb92gOGmHgmm3xh0OaFlmr"
        "oEjadkjLiQ9TcKQq9IjLJxgPXJxwIwcJgy518ESiF+nZM09jviBp1mwKvEQrXh2og8YKqgI3Km17VIMfonne6OlzoCJVqQVKguSp"
        "xihMnUW+foA7UKuaF376VAwwt08UCCmdcERAMYnRr4AAOw==");
}

// Red is the index itself, so the 256 colours all differ and a wrong index always shows up as a
// wrong pixel. Index 5 gives (5, 185, 199), as 5 * 91 = 455 and 455 & 0xFF = 199. Alpha is 255, so
// no colour equals kClear.
QRgb IndexColor(int index)
{
    return qRgb(index, (index * 37) & 0xFF, (index * 91) & 0xFF);
}

// Listed in display order from top to bottom, not in the order in which the file stores its rows.
// The indices run from 0 to 94.
QList<QRgb> InterlacedPixels()
{
    QList<QRgb> pixels;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 5; ++x)
            pixels += IndexColor(5 * y + x);
    return pixels;
}

QList<QRgb> NoisePixels()
{
    QList<QRgb> pixels;
    // The seed and the constants are fixed because the sequence has to match the picture stored in
    // NoiseGif(). The unsigned arithmetic wraps at 2^32, so it is the same on every platform.
    quint32 state = 1;
    for (int i = 0; i < 64 * 64; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23 of the state. The first state is 0x41C67EA6, so the first pixel has
        // index 0xC6, or 198.
        pixels += IndexColor(int((state >> 16) & 0xFF));
    }
    return pixels;
}

// 4091 literals of a 4-colour picture fill the table up to its last entry, 4095; then, without a clear code,
// that entry is used and one more literal follows, still 12 bits wide. The 89 x 46 frame takes all 4094
// pixels.
QByteArray FullTableGif()
{
    // With four colours the minimum code size is 2, so 4 is the clear code and 5 the end code. The
    // first literal adds no entry and the other 4090 fill entries 6 to 4095.
    QList<int> codes{4};
    for (int i = 0; i < 4091; ++i)
        codes += i % 4;
    // Code 4095 stands for two pixels and the literal 1 for one more, which brings 4091 to 4094 =
    // 89 * 46. A decoder that cleared its table by itself when full would fail on 4095.
    codes += {4095, 1, 5};
    return Screen(89, 46, {IndexColor(0), IndexColor(1), IndexColor(2), IndexColor(3)}) +
           Frame(0, 0, 89, 46) + GrowingCodes(2, codes) + kTrailer;
}

QList<QRgb> FullTablePixels()
{
    QList<QRgb> pixels;
    for (int i = 0; i < 4091; ++i)
        pixels += IndexColor(i % 4);
    // Entry 4095 was made of the literals 4089 % 4 and 4090 % 4.
    return pixels + QList<QRgb>{IndexColor(1), IndexColor(2), IndexColor(1)};
}

// Returns an empty array when the resource can't be opened. owlFileIsStillPaletteGif() and
// cutFilesAreNull() then fail on their first check of the bytes.
QByteArray OwlGif()
{
    QFile file(":/assets/owl.gif");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads row by row from the top left, the order in which the expected lists are written. A null
// image has no rows and gives an empty list. QImage::pixel() returns plain ARGB values, so the
// comparison doesn't depend on how the image stores its lines.
QList<QRgb> Pixels(const QImage &image)
{
    QList<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels += image.pixel(x, y);
    return pixels;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data. Such a slot supplies the
// rows for the test of the same name, which then runs once per row.
class TTestGifImage : public QObject
{
    Q_OBJECT

private slots:
    void decodesPixels_data();
    void decodesPixels();
    void agreesWithQtsPlugin_data();
    void agreesWithQtsPlugin();
    void owlHasPanelSize();
    void owlIsOpaqueOnTransparentBackground();
    void owlFileIsStillPaletteGif();
    void damagedInputIsNull_data();
    void damagedInputIsNull();
    void cutFilesAreNull_data();
    void cutFilesAreNull();
    void flippedBitsStayInBounds_data();
    void flippedBitsStayInBounds();
    void missingResourceIsNull();
};

void TTestGifImage::decodesPixels_data()
{
    // QFETCH in decodesPixels() finds the columns by these names and types, so a change here has
    // to be made there too.
    QTest::addColumn<QByteArray>("gif");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("pixels");

    const QRgb black = qRgb(0, 0, 0);
    const QRgb red = qRgb(200, 30, 40);
    const QRgb green = qRgb(20, 160, 60);
    const QRgb blue = qRgb(30, 60, 220);
    const QRgb yellow = qRgb(250, 210, 50);

    QTest::newRow("1x1 GIF87a") << Screen(1, 1, {black, red}, "GIF87a") + Frame(0, 0, 1, 1) + Literals({1}) +
                                       kTrailer
                                << QSize(1, 1) << QList<QRgb>{red};
    // Blue is entry 2 of the table, but with index 2 marked transparent its colour must not reach
    // the picture at all: the expected pixels are 0, not blue with zero alpha.
    QTest::newRow("transparent index is (0,0,0,0)")
        << Screen(3, 2, {red, green, blue, yellow}) + Transparency(2) + Frame(0, 0, 3, 2) +
               Literals({0, 1, 2, 2, 1, 0}) + kTrailer
        << QSize(3, 2) << QList<QRgb>{red, green, kClear, kClear, green, red};
    // The control block still names index 1, but its flag bit is clear, so that pixel stays green.
    QTest::newRow("transparency flag off keeps the index opaque")
        << Screen(2, 1, {red, green}) + Transparency(1, false) + Frame(0, 0, 2, 1) + Literals({0, 1}) +
               kTrailer
        << QSize(2, 1) << QList<QRgb>{red, green};
    QTest::newRow("local table replaces the global one")
        << Screen(2, 2, {red, green}) + Frame(0, 0, 2, 2, {blue, yellow}) + Literals({0, 1, 1, 0}) + kTrailer
        << QSize(2, 2) << QList<QRgb>{blue, yellow, yellow, blue};
    // The frame follows the 13 header bytes directly, as the screen's flags announce no table.
    QTest::newRow("local table without a global one")
        << Screen(2, 1, {}) + Frame(0, 0, 2, 1, {blue, yellow}) + Literals({1, 0}) + kTrailer << QSize(2, 1)
        << QList<QRgb>{yellow, blue};
    // Index 3 is a valid literal, since the minimum code size of 4 allows 0 to 15, but the table
    // has only entries 0 and 1. The picture is kept and that pixel becomes opaque black.
    QTest::newRow("index past a short table is black")
        << Screen(2, 1, {red, green}) + Frame(0, 0, 2, 1) + Literals({1, 3}) + kTrailer << QSize(2, 1)
        << QList<QRgb>{green, black};

    // A 3 x 3 frame at (2, 1) on a 4 x 3 screen: its right column and bottom row fall off the screen.
    QList<QRgb> palette;
    // The reds run 5, 21, 37 and so on up to 245, so each of the nine frame pixels has its own
    // colour and a shifted one is noticed.
    for (int i = 0; i < 16; ++i)
        palette += IndexColor(16 * i + 5);
    // The frame covers columns 2 to 4 and rows 1 to 3. Index 2 falls in column 4, off the screen,
    // yet still uses up a pixel, so row 2 begins with index 3. Indices 5 to 8 are lost as well. A
    // decoder that dropped the clipped pixels without counting them would put 2 where 3 belongs.
    QTest::newRow("frame clipped to the screen, uncovered pixels transparent")
        << Screen(4, 3, palette) + Frame(2, 1, 3, 3) + Literals({0, 1, 2, 3, 4, 5, 6, 7, 8}) + kTrailer
        << QSize(4, 3) << QList<QRgb>{kClear,     kClear,     kClear, kClear, kClear,     kClear,
                                      palette[0], palette[1], kClear, kClear, palette[3], palette[4]};

    // The comment's bytes read like a control block that makes index 1 transparent; only a control block may.
    const QByteArray comment = QByteArray("\x21\xFE\x04\x01\x00\x00\x01\x00", 8);
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end. The extension has two sub-blocks, of 11 and 3 bytes, so skipping only the
    // first is not enough.
    const QByteArray looping = QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    QTest::newRow("comment and application extensions skipped")
        << Screen(2, 1, {red, green}) + looping + comment + Frame(0, 0, 2, 1) + Literals({1, 0}) + kTrailer
        << QSize(2, 1) << QList<QRgb>{green, red};
    // Once the frame's data has its terminator the picture is complete, so the end of the data is
    // accepted in place of the trailer.
    QTest::newRow("trailer missing after a complete frame")
        << Screen(2, 1, {red, green}) + Frame(0, 0, 2, 1) + Literals({1, 0}) << QSize(2, 1)
        << QList<QRgb>{green, red};
    // The file holds rows 0, 8, 16, then 4, 12, then 2, 6, 10, 14, 18, then the odd ones. Its
    // second stored row is therefore row 8 of the picture, with indices 40 to 44.
    QTest::newRow("interlaced rows in pass order, by ImageMagick")
        << InterlacedGif() << QSize(5, 19) << InterlacedPixels();
    QTest::newRow("codes widen to 12 bits and the table is cleared, by ImageMagick")
        << NoiseGif() << QSize(64, 64) << NoisePixels();
    QTest::newRow("full table kept until a clear code")
        << FullTableGif() << QSize(89, 46) << FullTablePixels();
}

// Every pixel lands at its place in its colour, whatever the table, extension and frame layout.
void TTestGifImage::decodesPixels()
{
    QFETCH(QByteArray, gif);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, pixels);

    const QImage image = TGIFImage::Decode(gif);
    // The size comes first: a failed QCOMPARE leaves the function, so a null image, whose size is
    // 0 x 0, is reported here and not as a long list of differing pixels.
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(Pixels(image), pixels);
}

void TTestGifImage::agreesWithQtsPlugin_data()
{
    // There is no column for expected pixels, since the plugin's picture is the reference.
    QTest::addColumn<QByteArray>("gif");
    QTest::newRow("owl") << OwlGif();
    QTest::newRow("interlaced") << InterlacedGif();
    QTest::newRow("noise") << NoiseGif();
    QTest::newRow("full table") << FullTableGif();
}

// Qt's GIF plugin, where installed, is an independent decoder: both must show the same picture.
void TTestGifImage::agreesWithQtsPlugin()
{
    QFETCH(QByteArray, gif);
    const QImage reference = QImage::fromData(gif, "GIF");
    // A null reference leaves nothing to compare with, so the row is skipped and not failed.
    if (reference.isNull())
        QSKIP("Qt's GIF plugin is not installed");

    const QImage image = TGIFImage::Decode(gif);
    QCOMPARE(image.size(), reference.size());
    // The plugin may deliver another pixel format, so its image is brought to the decoder's format
    // before the pixels are compared.
    QCOMPARE(Pixels(image), Pixels(reference.convertToFormat(QImage::Format_ARGB32)));
}

// The side panel lays the picture out at 67 x 78 pixels.
void TTestGifImage::owlHasPanelSize()
{
    const QImage owl = TGIFImage::FromResource(":/assets/owl.gif");
    QCOMPARE(owl.size(), QSize(67, 78));
}

// The owl fills the picture to its edges on a fully transparent background, with no half-transparent rim.
void TTestGifImage::owlIsOpaqueOnTransparentBackground()
{
    const QImage owl = TGIFImage::FromResource(":/assets/owl.gif");
    // Needed before the loop, which would run zero times on a null image and so prove nothing.
    QVERIFY(!owl.isNull());
    // A transparent pixel has to be exactly 0: one with alpha 0 but some colour left in it fails
    // too. The message shows the pixel in hexadecimal.
    for (const QRgb pixel : Pixels(owl))
        QVERIFY2(pixel == kClear || qAlpha(pixel) == 255, qPrintable(QString::number(pixel, 16)));

    const int right = owl.width() - 1;
    const int bottom = owl.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QCOMPARE(owl.pixel(corner), kClear);

    // Walks count pixels from a starting point in steps of one column or one row, and adds 1 for
    // each whose alpha is 255.
    const auto countOpaque = [&owl](QPoint from, QPoint step, int count) {
        int opaque = 0;
        for (QPoint at = from; count > 0; --count, at += step)
            opaque += qAlpha(owl.pixel(at)) == 255;
        return opaque;
    };
    const int opaqueTop = countOpaque({0, 0}, {1, 0}, owl.width());
    const int opaqueBottom = countOpaque({0, bottom}, {1, 0}, owl.width());
    const int opaqueLeft = countOpaque({0, 0}, {0, 1}, owl.height());
    const int opaqueRight = countOpaque({right, 0}, {0, 1}, owl.height());
    // More than zero means that the owl touches this edge; an empty margin around it would give 0.
    // Less than the full length means that some background shows there as well.
    QVERIFY(opaqueTop > 0 && opaqueTop < owl.width());
    QVERIFY(opaqueBottom > 0 && opaqueBottom < owl.width());
    QVERIFY(opaqueLeft > 0 && opaqueLeft < owl.height());
    QVERIFY(opaqueRight > 0 && opaqueRight < owl.height());
}

// The committed owl.gif is as scripts/make-owl makes it: one still frame, 256 colours, one transparent.
void TTestGifImage::owlFileIsStillPaletteGif()
{
    const QByteArray gif = OwlGif();
    QVERIFY(gif.startsWith("GIF89a"));
    // The top bit says that a global table is present, and the low three bits, all set, give 2 <<
    // 7 = 256 entries. The mask leaves the other bits of the byte unchecked.
    QCOMPARE(gif.at(10) & 0x87, 0x87); // global table of 2^8 entries

    // 13 header bytes and 768 table bytes put the control block at offset 781.
    const qsizetype control = 13 + 3 * 256;
    QCOMPARE(gif.mid(control, 3), QByteArray("\x21\xF9\x04"));
    // Bit 0 of the flags marks one index as transparent. Two delay bytes and the index come next,
    // so the block's terminator is at offset 7 and the image descriptor at offset 8.
    QCOMPARE(gif.at(control + 3) & 0x01, 0x01);
    QCOMPARE(gif.at(control + 7), '\0');

    // One image, no local table, its data, and then straight the trailer: there is no second frame.
    qsizetype at = control + 8;
    QCOMPARE(gif.at(at), ',');
    // Without a local table, the image data starts directly after the ten descriptor bytes, which
    // the next step relies on.
    QCOMPARE(gif.at(at + 9) & 0x80, 0);
    at += 11; // descriptor and minimum code size
    // Hops from one sub-block length to the next until it meets the zero terminator. The cast is
    // needed where char is signed: a length of 255 would read as -1, the step would be 0 and the
    // loop would never end.
    while (at < gif.size() && gif.at(at) != 0)
        at += 1 + static_cast<unsigned char>(gif.at(at));
    // The terminator is the last byte but one, leaving room only for the trailer.
    QCOMPARE(at, gif.size() - 2);
    QCOMPARE(gif.at(at + 1), kTrailer);
    QVERIFY(!gif.contains("NETSCAPE2.0"));
}

void TTestGifImage::damagedInputIsNull_data()
{
    QTest::addColumn<QByteArray>("gif");

    const QRgb red = qRgb(200, 30, 40);
    const QRgb green = qRgb(20, 160, 60);
    const QByteArray screen = Screen(2, 2, {red, green});
    const QByteArray frame = Frame(0, 0, 2, 2);
    const QByteArray good = screen + frame + Literals({0, 1, 1, 0}) + kTrailer;
    // Makes sure that the undamaged file decodes. Otherwise the rows built from it could come out
    // null for a reason other than their own damage.
    QVERIFY(!TGIFImage::Decode(good).isNull());

    // With a minimum code size of 2: clear is 4, end is 5, and the first free table entry is 6.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("signature only") << QByteArray("GIF89a");
    QTest::newRow("unknown version") << "GIF88a" + good.mid(6);
    // The eight bytes replace the signature and the screen width; everything after them is taken
    // from the good file.
    QTest::newRow("not a GIF") << QByteArray("\x89PNG\r\n\x1A\n", 8) + good.mid(8);
    // Ten bytes end after the screen's height, before its flags. The next row, at 15 bytes, keeps
    // only 2 of the 6 colour table bytes.
    QTest::newRow("screen descriptor cut") << good.first(10);
    QTest::newRow("colour table cut") << good.first(15);
    // The comment block announces 5 bytes but only 2 follow.
    QTest::newRow("extension cut") << screen + QByteArray("\x21\xFE\x05he", 5);
    QTest::newRow("unknown block") << screen + char(0x00) + frame + Literals({0, 1, 1, 0}) + kTrailer;
    QTest::newRow("no frame before the trailer") << screen + kTrailer;
    QTest::newRow("zero-width screen")
        << Screen(0, 2, {red, green}) + frame + Literals({0, 1, 1, 0}) + kTrailer;
    // The data holds just a clear and an end code, which would be complete for a frame without
    // pixels; the zero height alone has to make it null.
    QTest::newRow("zero-height frame") << screen + Frame(0, 0, 2, 0) + Literals({}) + kTrailer;
    // At four bytes a pixel such a canvas would take about 17 GB, claimed by a few dozen bytes of
    // input. The next row makes the same claim for the frame, on a screen of a single pixel.
    QTest::newRow("forged 65535 x 65535 screen")
        << Screen(65535, 65535, {red, green}) + Frame(0, 0, 1, 1) + Literals({1}) + kTrailer;
    QTest::newRow("forged 65535 x 65535 frame")
        << Screen(1, 1, {red, green}) + Frame(0, 0, 65535, 65535) + Literals({1}) + kTrailer;
    QTest::newRow("no colour table at all") << Screen(2, 2, {}) + frame + Literals({0, 1, 1, 0}) + kTrailer;
    // A minimum code size of 0 would make 1 the clear code and 2 the end code, and 2 doesn't fit
    // in the 1-bit codes.
    QTest::newRow("minimum code size 0") << screen + frame + Codes(0, 1, {1, 0, 0, 0, 0, 0}) + kTrailer;
    // Apart from the code size this stream is well formed: 512 clears, 513 ends, and there are
    // four literals for four pixels. Only the limit of 8 bits for a colour index rules it out.
    QTest::newRow("minimum code size 9") << screen + frame + Codes(9, 10, {512, 0, 1, 1, 0, 513}) + kTrailer;
    // Code 6 is the first free entry, but right after a clear there is no previous code from which
    // it could be made.
    QTest::newRow("first code is not a literal") << screen + frame + Codes(2, 3, {4, 6, 5}) + kTrailer;
    // After the literal 1 the next entry to be made is 6. Code 6 would still be valid here, as it
    // can be built from the previous code, but 7 is one too far.
    QTest::newRow("code beyond the table") << screen + frame + Codes(2, 3, {4, 1, 7, 5}) + kTrailer;
    QTest::newRow("end code before the last pixel") << screen + frame + Codes(2, 3, {4, 0, 1, 5}) + kTrailer;
    // The two codes take 6 bits, and the 2 padding bits in their byte are too few for a third
    // code. One pixel of four has been decoded by then.
    QTest::newRow("codes run out before the last pixel") << screen + frame + Codes(2, 3, {4, 1}) + kTrailer;
    QTest::newRow("sub-block longer than the file") << screen + frame + QByteArray("\x02\x0A\x4C\x01", 4);
    // This drops the trailer and the zero that ends the image data. All four pixels are present,
    // but the frame counts as complete only with its terminator; compare the row without a trailer
    // in decodesPixels_data().
    QTest::newRow("block terminator missing") << good.first(good.size() - 2);
}

// Data that is no GIF, or one damaged before its first frame is complete, gives no picture at all.
void TTestGifImage::damagedInputIsNull()
{
    QFETCH(QByteArray, gif);
    QVERIFY(TGIFImage::Decode(gif).isNull());
}

void TTestGifImage::cutFilesAreNull_data()
{
    QTest::addColumn<QByteArray>("gif");
    QTest::newRow("owl") << OwlGif();
    QTest::newRow("interlaced") << InterlacedGif();
    QTest::newRow("noise") << NoiseGif();
}

// A file cut anywhere before the end of its frame's data is null, never a half picture; only the trailer may
// go.
void TTestGifImage::cutFilesAreNull()
{
    QFETCH(QByteArray, gif);
    // Shows that the last byte is the trailer, so that chopping one byte below removes nothing
    // else. It also stops an empty file from reaching chopped(1), which needs at least one byte.
    QVERIFY(gif.endsWith(kTrailer));
    // The longest cut tried lacks two bytes, the trailer and the data's terminator. The view
    // passes each prefix without copying it.
    for (qsizetype length = 0; length < gif.size() - 1; ++length)
        if (!TGIFImage::Decode(QByteArrayView(gif).first(length)).isNull())
            QFAIL(qPrintable(QString("a cut after %1 bytes still decodes").arg(length)));
    // With only the trailer gone, the picture has to equal that of the whole file, not merely be
    // there.
    QCOMPARE(TGIFImage::Decode(QByteArrayView(gif).chopped(1)), TGIFImage::Decode(gif));
}

void TTestGifImage::flippedBitsStayInBounds_data()
{
    // Uses the same three files as the cutting test, so a file added there is damaged here too.
    cutFilesAreNull_data();
}

// A damaged byte anywhere may change the picture or lose it, but decoding stays inside the data and the
// canvas; run under AddressSanitizer, this catches any stray read or write.
void TTestGifImage::flippedBitsStayInBounds()
{
    QFETCH(QByteArray, gif);
    for (qsizetype at = 0; at < gif.size(); ++at) {
        // One mask flips just the lowest bit, which shifts a size, index or code slightly; the
        // other flips all eight and turns a small length into a large one, such as 2 into 253.
        for (const char mask : {char(0x01), char(0xFF)}) {
            // Starts from the intact bytes each time, so exactly one byte is damaged per decode.
            // Writing to the copy detaches it and leaves gif unchanged.
            QByteArray damaged = gif;
            damaged[at] = char(damaged[at] ^ mask);
            // Either outcome, null or a picture, is accepted. The test is that the call returns at
            // all and that a picture has the usual format.
            const QImage image = TGIFImage::Decode(damaged);
            if (!image.isNull() && image.format() != QImage::Format_ARGB32)
                QFAIL(qPrintable(QString("byte %1 gave format %2").arg(at).arg(image.format())));
        }
    }
}

// A path that is not in the program's resources gives a null image.
void TTestGifImage::missingResourceIsNull()
{
    QVERIFY(TGIFImage::FromResource(":/assets/no-such-picture.gif").isNull());
}

// Runs the slots without a GUI application, which QImage doesn't need, so no display is required.
// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TTestGifImage)
#include "tst_gif_image.moc"
