// Writes fc.avi, the small animation played when a PIN load has finished: a
// bar sweeping across a 16 x 16 square, uncompressed 24-bit frames in a plain
// RIFF AVI. Run by hand; its output is kept in data/fc.avi.
//   larkvane-fcavi <output path>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 16;
constexpr int kFrames = 12;
constexpr std::uint32_t kMicroSecPerFrame = 100000;

struct Bytes {
    std::vector<std::uint8_t> b;
    void u8(std::uint8_t v) { b.push_back(v); }
    void u16(std::uint16_t v) { u8(v & 0xFF), u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    void fourcc(const char* c) { b.insert(b.end(), c, c + 4); }
    void append(const Bytes& o) { b.insert(b.end(), o.b.begin(), o.b.end()); }
    std::size_t size() const { return b.size(); }
};

Bytes chunk(const char* id, const Bytes& body)
{
    Bytes c;
    c.fourcc(id);
    c.u32(static_cast<std::uint32_t>(body.size()));
    c.append(body);
    if (body.size() % 2) c.u8(0);
    return c;
}

Bytes list(const char* type, const Bytes& body)
{
    Bytes inner;
    inner.fourcc(type);
    inner.append(body);
    return chunk("LIST", inner);
}

// One frame as a bottom-up 24-bit DIB: rows of BGR, each padded to 4 bytes.
Bytes frame(int n)
{
    const int stride = (kSize * 3 + 3) & ~3;
    Bytes f;
    f.b.assign(static_cast<std::size_t>(stride) * kSize, 0);
    const int barLeft = n * (kSize - 4) / (kFrames - 1);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t r = 255, g = 255, bl = 255;  // window background
            const bool border = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
            if (border)
                r = g = bl = 128;
            else if (x >= barLeft && x < barLeft + 4 && y >= 3 && y < kSize - 3)
                r = 0, g = 0, bl = 139;     // dark blue bar
            const int row = kSize - 1 - y;  // bottom-up
            std::uint8_t* p = &f.b[static_cast<std::size_t>(row) * stride + x * 3];
            p[0] = bl, p[1] = g, p[2] = r;
        }
    }
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.avi>\n", argv[0]);
        return 2;
    }
    const int stride = (kSize * 3 + 3) & ~3;
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(stride * kSize);

    Bytes avih;
    avih.u32(kMicroSecPerFrame);
    avih.u32(frameBytes * 10);  // max bytes per second
    avih.u32(0);                // padding granularity
    avih.u32(0x10);             // AVIF_HASINDEX
    avih.u32(kFrames);
    avih.u32(0);  // initial frames
    avih.u32(1);  // streams
    avih.u32(frameBytes);
    avih.u32(kSize);
    avih.u32(kSize);
    for (int i = 0; i < 4; ++i) avih.u32(0);

    Bytes strh;
    strh.fourcc("vids");
    strh.fourcc("DIB ");
    strh.u32(0);   // flags
    strh.u16(0);   // priority
    strh.u16(0);   // language
    strh.u32(0);   // initial frames
    strh.u32(1);   // scale
    strh.u32(10);  // rate: 10 frames a second
    strh.u32(0);   // start
    strh.u32(kFrames);
    strh.u32(frameBytes);
    strh.u32(0xFFFFFFFF);  // quality: default
    strh.u32(0);           // sample size
    strh.u16(0), strh.u16(0), strh.u16(kSize), strh.u16(kSize);

    Bytes strf;
    strf.u32(40);
    strf.u32(kSize);
    strf.u32(kSize);  // positive: bottom-up rows
    strf.u16(1);
    strf.u16(24);
    strf.u32(0);  // BI_RGB
    strf.u32(frameBytes);
    strf.u32(0), strf.u32(0), strf.u32(0), strf.u32(0);

    Bytes strl = chunk("strh", strh);
    strl.append(chunk("strf", strf));
    Bytes hdrl = chunk("avih", avih);
    hdrl.append(list("strl", strl));

    Bytes movi;
    Bytes idx;
    for (int n = 0; n < kFrames; ++n) {
        const std::uint32_t offset = static_cast<std::uint32_t>(movi.size() + 4);  // from the 'movi' fourcc
        movi.append(chunk("00db", frame(n)));
        idx.fourcc("00db");
        idx.u32(0x10);  // key frame
        idx.u32(offset);
        idx.u32(frameBytes);
    }

    Bytes body;
    body.fourcc("AVI ");
    body.append(list("hdrl", hdrl));
    body.append(list("movi", movi));
    body.append(chunk("idx1", idx));
    const Bytes riff = chunk("RIFF", body);

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(riff.b.data(), 1, riff.size(), out) == riff.size();
    return (std::fclose(out) == 0 && ok) ? 0 : 1;
}
