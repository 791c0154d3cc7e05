#include "framework/jpegreader.h"

#include "framework/rowreducer.h"
#include "framework/saturating.h"

#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace fw {

namespace {

// Read from the device at a time.
constexpr size_t kReadBytes = 64 * 1024;

bool Stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// libjpeg reports a fault by calling error_exit, which must not return: it
// jumps back to where its caller set the jump point. The functions that set
// one hold only plain values, so the jump skips no destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (data cut short, a marker out of place) are what the decoder
// goes on from, as viewers do; they are not shown.
void Quiet(j_common_ptr, int) {}
void NoOutput(j_common_ptr) {}

struct Source {
    jpeg_source_mgr pub;
    QIODevice* device;
    const std::atomic<bool>* stop;
    std::vector<JOCTET> buffer;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    if (Stopped(source->stop))
        Fail(reinterpret_cast<j_common_ptr>(cinfo));
    qint64 got = source->device->read(reinterpret_cast<char*>(source->buffer.data()), qint64(source->buffer.size()));
    if (got <= 0) {
        // Cut short: an end of picture put in its place, as libjpeg's own
        // sources do, so what was read so far still shows.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer.data();
    source->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0)
        return;
    while (size_t(count) > source->pub.bytes_in_buffer) {
        count -= long(source->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= size_t(count);
}

// Coefficients that one step of the decoder's reading of a scan goes over:
// a row of the scan's MCUs (a component's row of blocks, as many block rows
// as its vertical sampling, when the scan holds one component), in each
// block the scan's band of coefficients.
std::int64_t CoefficientsOfARow(j_decompress_ptr cinfo)
{
    if (cinfo->comps_in_scan < 1)
        return 0;
    const std::int64_t rows = cinfo->comps_in_scan == 1 ? cinfo->cur_comp_info[0]->v_samp_factor : 1;
    const std::int64_t band = cinfo->progressive_mode ? std::clamp(cinfo->Se - cinfo->Ss + 1, 1, DCTSIZE2) : DCTSIZE2;
    return MulClamped(MulClamped(MulClamped(std::int64_t(cinfo->MCUs_per_row), cinfo->blocks_in_MCU), rows), band);
}

struct Progress {
    jpeg_progress_mgr pub;
    const std::atomic<bool>* stop;
    // While the scans are read into the coefficients: before the first
    // row comes out.
    bool readingScans = false;
    std::int64_t coefficients = 0;
};

// Called by the decoder before each step of its reading of the scans (a row
// of MCUs, or the markers up to the next scan) and before each row given
// out: a stop and the bounds on scans are seen there.
void Monitor(j_common_ptr common)
{
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* progress = reinterpret_cast<Progress*>(cinfo->progress);
    if (Stopped(progress->stop) || cinfo->input_scan_number > kMaxJpegScans)
        Fail(common);
    if (progress->readingScans) {
        progress->coefficients = AddClamped(progress->coefficients, CoefficientsOfARow(cinfo));
        if (progress->coefficients > kMaxJpegScanWork)
            Fail(common);
    }
}

// Bytes of the coefficients of every component, as the decoder allocates
// them when it holds them all.
std::int64_t CoefficientBytes(j_decompress_ptr cinfo)
{
    std::int64_t bytes = 0;
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& component = cinfo->comp_info[c];
        const auto roundUp = [](std::int64_t n, std::int64_t m) { return m > 0 ? (n + m - 1) / m * m : n; };
        const std::int64_t blocks = MulClamped(roundUp(component.width_in_blocks, component.h_samp_factor),
                                               roundUp(component.height_in_blocks, component.v_samp_factor));
        bytes = AddClamped(bytes, MulClamped(blocks, std::int64_t(sizeof(JBLOCK))));
    }
    return bytes;
}

bool ShownColours(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
    case JCS_CMYK:
    case JCS_YCCK:
        return true;
    default:
        return false;
    }
}

bool Inked(J_COLOR_SPACE space)
{
    return space == JCS_CMYK || space == JCS_YCCK;
}

// CMYK as Adobe writes it (inverted) into RGB, in place, as the image
// reader shows it.
void InkToRgb(unsigned char* row, int width)
{
    QRgb* out = reinterpret_cast<QRgb*>(row);
    for (int x = 0; x < width; ++x) {
        const unsigned char* in = row + 4 * x;
        const int k = in[3];
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

} // namespace

struct JpegReader::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
    Source source{};
    Progress progress{};
    bool created = false;
    bool headerRead = false;
    std::int64_t coefficients = 0;
};

namespace {

bool CreateDecompress(jpeg_decompress_struct* cinfo)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(error->jump))
        return false;
    jpeg_create_decompress(cinfo);
    return true;
}

bool ReadHeaderGuarded(j_decompress_ptr cinfo)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(error->jump))
        return false;
    return jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK;
}

// The output size at n / 8 of the picture's size.
bool OutputSizeAt(j_decompress_ptr cinfo, int eighths, QSize* size)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(error->jump))
        return false;
    cinfo->scale_num = unsigned(eighths);
    cinfo->scale_denom = 8;
    jpeg_calc_output_dimensions(cinfo);
    *size = QSize(int(cinfo->output_width), int(cinfo->output_height));
    return true;
}

bool StartGuarded(j_decompress_ptr cinfo, Progress* progress)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(error->jump))
        return false;
    // A picture of several scans is read whole into its coefficients here.
    progress->readingScans = true;
    const boolean started = jpeg_start_decompress(cinfo);
    progress->readingScans = false;
    return started;
}

// The next row into `row` (output_width pixels of 4 bytes).
bool ReadRowGuarded(j_decompress_ptr cinfo, unsigned char* row)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (setjmp(error->jump))
        return false;
    JSAMPROW rows[1] = {row};
    return jpeg_read_scanlines(cinfo, rows, 1) == 1;
}

} // namespace

bool StartsAsJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xD8;
}

JpegReader::JpegReader(QIODevice& device, const std::atomic<bool>* stop) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.cinfo.err = jpeg_std_error(&s.error.pub);
    s.error.pub.error_exit = Fail;
    s.error.pub.emit_message = Quiet;
    s.error.pub.output_message = NoOutput;
    if (!CreateDecompress(&s.cinfo))
        return;
    s.created = true;
    // Advisory for libjpeg (its arrays of coefficients only): the bound
    // itself is checked on the header before anything is held.
    s.cinfo.mem->max_memory_to_use = long(kMaxJpegDecoderBytes);
    s.source.device = &device;
    s.source.stop = stop;
    s.source.buffer.resize(kReadBytes);
    s.source.pub.init_source = InitSource;
    s.source.pub.fill_input_buffer = FillInput;
    s.source.pub.skip_input_data = SkipInput;
    s.source.pub.resync_to_restart = jpeg_resync_to_restart;
    s.source.pub.term_source = TermSource;
    s.cinfo.src = &s.source.pub;
    s.progress.pub.progress_monitor = Monitor;
    s.progress.stop = stop;
    s.cinfo.progress = &s.progress.pub;
}

JpegReader::~JpegReader()
{
    if (state_->created)
        jpeg_destroy_decompress(&state_->cinfo);
}

bool JpegReader::ReadHeader()
{
    State& s = *state_;
    if (!s.created || s.headerRead || !ReadHeaderGuarded(&s.cinfo))
        return false;
    if (!ShownColours(s.cinfo.jpeg_color_space)
        || MulClamped(s.cinfo.image_width, s.cinfo.image_height) > kMaxPixels)
        return false;
    s.coefficients = jpeg_has_multiple_scans(&s.cinfo) ? CoefficientBytes(&s.cinfo) : 0;
    if (s.coefficients > kMaxJpegDecoderBytes)
        return false;
    s.headerRead = true;
    return true;
}

QSize JpegReader::Size() const
{
    return state_->headerRead ? QSize(int(state_->cinfo.image_width), int(state_->cinfo.image_height)) : QSize();
}

bool JpegReader::HoldsCoefficients() const
{
    return state_->coefficients > 0;
}

std::int64_t JpegReader::Cost(QSize drawn) const
{
    // The coefficients when held, and the decoder's rows of samples at
    // the size it reduces to (at most twice the size drawn each way, a few
    // rows of each component), the row given out, the sums of a reduced
    // row and the result.
    const std::int64_t width = MulClamped(std::max(drawn.width(), 1), 2);
    const std::int64_t rows = MulClamped(width, std::int64_t(state_->cinfo.num_components) * 64 + 4 + 64);
    return AddClamped(AddClamped(state_->coefficients, rows), MulClamped(MulClamped(drawn.width(), drawn.height()), 4));
}

QImage JpegReader::Read(QSize drawn)
{
    State& s = *state_;
    const QSize full = Size();
    if (!s.headerRead || drawn.isEmpty() || drawn.width() > full.width() || drawn.height() > full.height())
        return QImage();
    s.headerRead = false; // read once
    j_decompress_ptr cinfo = &s.cinfo;
    const bool inked = Inked(cinfo->jpeg_color_space);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    cinfo->out_color_space = inked ? JCS_CMYK : JCS_EXT_BGRA;
#else
    cinfo->out_color_space = inked ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    // The fewest eighths that still give the size drawn each way.
    QSize decoded;
    for (int eighths = 1; eighths <= 8; ++eighths) {
        if (!OutputSizeAt(cinfo, eighths, &decoded))
            return QImage();
        if (decoded.width() >= drawn.width() && decoded.height() >= drawn.height())
            break;
    }
    if (decoded.width() < drawn.width() || decoded.height() < drawn.height())
        return QImage();
    QImage out(drawn, QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    const bool reduced = decoded != drawn;
    std::vector<QRgb> row(reduced ? size_t(decoded.width()) : 0);
    RowReducer reducer(decoded, out, false);
    if (!StartGuarded(cinfo, &s.progress))
        return QImage();
    if (QSize(int(cinfo->output_width), int(cinfo->output_height)) != decoded || cinfo->output_components != 4)
        return QImage();
    for (int y = 0; y < decoded.height(); ++y) {
        if (Stopped(s.progress.stop))
            return QImage();
        unsigned char* line = reduced ? reinterpret_cast<unsigned char*>(row.data()) : out.scanLine(y);
        if (!ReadRowGuarded(cinfo, line))
            return QImage();
        if (inked)
            InkToRgb(line, decoded.width());
        if (reduced)
            reducer.Add(reinterpret_cast<const QRgb*>(line));
    }
    return out;
}

} // namespace fw
