#include "gif_image.h"

#include <array>
#include <cstdint>
#include <QFile>
#include <QRect>
#include <QtMath>

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;
// Far above any picture the program shows; stops a forged header from asking for gigabytes.
constexpr qint64 kMaxPixels = qint64(1) << 24;

// Every read is checked against the end of the data: a read past it marks the reader failed and yields zeros,
// so the parser can go on unguarded and look at Failed() where it matters.
class TByteReader
{
public:
    explicit TByteReader(QByteArrayView data) : m_data(data) {}

    bool Failed() const { return m_failed; }

    int Byte()
    {
        if (m_pos >= m_data.size()) {
            m_failed = true;
            return 0;
        }
        return static_cast<std::uint8_t>(m_data[m_pos++]);
    }

    int Word()
    {
        const int low = Byte();
        return low | (Byte() << 8);
    }

    QByteArrayView Take(qsizetype count)
    {
        if (count > m_data.size() - m_pos) {
            m_failed = true;
            m_pos = m_data.size();
            return {};
        }
        const QByteArrayView part = m_data.sliced(m_pos, count);
        m_pos += count;
        return part;
    }

    // A chain of sub-blocks, ended by an empty one, joined into one piece. Running out of data ends the chain
    // too, as a failed read yields 0.
    QByteArray SubBlocks()
    {
        QByteArray joined;
        for (int size = Byte(); size != 0; size = Byte())
            joined.append(Take(size));
        return joined;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// Always 256 entries, so that any index byte is a valid subscript; indices past a short table show black.
using TPalette = std::array<QRgb, 256>;

void ReadColorTable(TByteReader &reader, int flags, TPalette &palette)
{
    palette.fill(qRgb(0, 0, 0));
    const int count = 2 << (flags & 0x07);
    for (int i = 0; i < count; ++i) {
        const int red = reader.Byte();
        const int green = reader.Byte();
        const int blue = reader.Byte();
        palette[i] = qRgb(red, green, blue);
    }
}

// Places the decoded indices row by row (in the four passes of an interlaced frame) and drops whatever falls
// outside the canvas.
class TPixelSink
{
public:
    TPixelSink(QImage &canvas, const QRect &frame, bool interlaced, const TPalette &palette, int transparent)
        : m_canvas(canvas), m_width(canvas.width()), m_frame(frame), m_interlaced(interlaced),
          m_palette(palette), m_transparent(transparent)
    {
        StartRow();
    }

    bool Full() const { return m_rowsDone >= m_frame.height(); }

    void Put(int index)
    {
        const int x = m_frame.x() + m_col;
        if (m_line != nullptr && x < m_width)
            m_line[x] = index == m_transparent ? 0 : m_palette[index];
        if (++m_col < m_frame.width())
            return;
        m_col = 0;
        ++m_rowsDone;
        NextRow();
        StartRow();
    }

private:
    static constexpr std::array<int, 4> kPassStart = {0, 4, 2, 1};
    static constexpr std::array<int, 4> kPassStep = {8, 8, 4, 2};

    void NextRow()
    {
        if (!m_interlaced) {
            ++m_row;
            return;
        }
        m_row += kPassStep[m_pass];
        while (m_row >= m_frame.height() && m_pass + 1 < int(kPassStart.size()))
            m_row = kPassStart[++m_pass];
    }

    void StartRow()
    {
        const int y = m_frame.y() + m_row;
        m_line = !Full() && y < m_canvas.height() ? reinterpret_cast<QRgb *>(m_canvas.scanLine(y)) : nullptr;
    }

    QImage &m_canvas;
    int m_width;
    QRect m_frame;
    bool m_interlaced;
    const TPalette &m_palette;
    int m_transparent;
    int m_pass = 0;
    int m_row = 0;
    int m_col = 0;
    int m_rowsDone = 0;
    QRgb *m_line = nullptr;
};

// False for a code the table does not hold yet, or data that ends before the frame is complete.
bool DecodeLzw(const QByteArray &data, int minCodeSize, TPixelSink &sink)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    // No string is longer than the table has entries, plus the one byte of a code not yet in it.
    std::array<std::uint8_t, kMaxCodes + 1> stack{};

    qsizetype pos = 0;
    std::uint32_t buffer = 0;
    int buffered = 0;
    // Codes are packed least significant bit first; -1 once the data is used up.
    const auto nextCode = [&](int bits) {
        for (; buffered < bits; buffered += 8) {
            if (pos >= data.size())
                return -1;
            buffer |= std::uint32_t(static_cast<std::uint8_t>(data[pos++])) << buffered;
        }
        const int code = int(buffer & ((1u << bits) - 1));
        buffer >>= bits;
        buffered -= bits;
        return code;
    };

    int codeSize = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    int first = 0; // first byte of the previous code's string
    while (!sink.Full()) {
        const int code = nextCode(codeSize);
        if (code < 0 || code == end)
            return false;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code > clear)
                return false;
            sink.Put(code);
            previous = first = code;
            continue;
        }
        if (code > next)
            return false;

        int depth = 0;
        int walk = code;
        if (code == next) {
            stack[depth++] = std::uint8_t(first);
            walk = previous;
        }
        while (walk > end) {
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        first = walk;
        stack[depth++] = std::uint8_t(first);

        if (next < kMaxCodes) {
            prefix[next] = std::uint16_t(previous);
            suffix[next] = std::uint8_t(first);
            ++next;
            // A full table keeps its size until the encoder sends a clear code.
            if (next == (1 << codeSize) && codeSize < kMaxCodeBits)
                ++codeSize;
        }
        while (depth > 0 && !sink.Full())
            sink.Put(stack[--depth]);
        previous = code;
    }
    return true;
}

} // namespace

QImage TGIFImage::Decode(QByteArrayView data)
{
    TByteReader reader(data);
    const QByteArrayView signature = reader.Take(6);
    if (signature != QByteArrayView("GIF87a") && signature != QByteArrayView("GIF89a"))
        return {};
    const int width = reader.Word();
    const int height = reader.Word();
    const int screenFlags = reader.Byte();
    reader.Take(2); // background colour and aspect ratio: the canvas starts transparent either way
    if (reader.Failed() || width == 0 || height == 0 || qint64(width) * height > kMaxPixels)
        return {};
    const bool hasGlobalTable = screenFlags & 0x80;
    TPalette palette{};
    if (hasGlobalTable)
        ReadColorTable(reader, screenFlags, palette);

    int transparent = -1;
    for (;;) {
        const int introducer = reader.Byte();
        if (reader.Failed() || (introducer != 0x21 && introducer != 0x2C))
            return {}; // includes the trailer: a file without any frame has no picture
        if (introducer == 0x2C)
            break;
        const int label = reader.Byte();
        const QByteArray body = reader.SubBlocks();
        if (label == 0xF9 && body.size() >= 4)
            transparent = (body[0] & 0x01) ? static_cast<std::uint8_t>(body[3]) : -1;
    }

    const int left = reader.Word();
    const int top = reader.Word();
    const int frameWidth = reader.Word();
    const int frameHeight = reader.Word();
    const int frameFlags = reader.Byte();
    if (reader.Failed() || frameWidth == 0 || frameHeight == 0 ||
        qint64(frameWidth) * frameHeight > kMaxPixels)
        return {};
    if (frameFlags & 0x80)
        ReadColorTable(reader, frameFlags, palette);
    else if (!hasGlobalTable)
        return {};
    const int minCodeSize = reader.Byte();
    const QByteArray lzw = reader.SubBlocks();
    if (reader.Failed() || minCodeSize < 2 || minCodeSize > 8)
        return {};

    QImage canvas(width, height, QImage::Format_ARGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(0);
    TPixelSink sink(canvas, QRect(left, top, frameWidth, frameHeight), frameFlags & 0x40, palette,
                    transparent);
    if (!DecodeLzw(lzw, minCodeSize, sink))
        return {};
    return canvas;
}

QImage TGIFImage::FromResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Decode(file.readAll());
}

QImage TGIFImage::FromResource(const QString &path, qreal devicePixelRatio)
{
    // Qt looks no higher than @9x either.
    constexpr int kMaxRatio = 9;
    if (devicePixelRatio > 1.0) {
        const qsizetype name = path.lastIndexOf(u'/') + 1;
        qsizetype suffix = path.lastIndexOf(u'.');
        if (suffix < name)
            suffix = path.size();
        for (int n = qMin(qCeil(devicePixelRatio), kMaxRatio); n > 1; --n) {
            QImage variant = FromResource(QString(path).insert(suffix, QString("@%1x").arg(n)));
            if (!variant.isNull()) {
                variant.setDevicePixelRatio(n);
                return variant;
            }
        }
    }
    return FromResource(path);
}
