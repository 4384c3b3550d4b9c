/*
 * Encodes generated pictures and sound samples into a media file. writeClip chooses the encoders
 * by what the container can hold, opens them, writes the header, then asks the spec's callbacks
 * for each frame and sample block and passes these to Output::encode. The streams must be set up
 * before the header is written, and the encoders drained before the trailer. Output owns the libav
 * objects shared by these steps and releases them on every return path.
 */
#include "placeholders/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>

namespace placeholders {
namespace {

struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVPacket* packet = av_packet_alloc();

    // The file handle is closed before the format context that points to it is freed. The
    // destructor also runs after an early failure, when some of these pointers are still null.
    ~Output() {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Sends one frame and writes the packets that are ready, which may be none or several. A null
    // frame tells the encoder to give up what it still holds. av_interleaved_write_frame takes
    // over the packet's data and leaves it blank, so one packet serves for the whole clip.
    bool encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        if (avcodec_send_frame(codec, frame) < 0) return false;
        while (avcodec_receive_packet(codec, packet) == 0) {
            // The muxer may change the stream's time base when it writes the header, so timestamps
            // are converted each time. At 30 fps, pts 1 in units of 1/30 becomes 512 in units of
            // 1/15360.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }

    // Returns null when there is no encoder, stream or context. The caller must store the result
    // in video or sound, as the destructor frees it from there.
    AVCodecContext* addStream(const AVCodec* codec, AVStream*& stream) {
        stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
        return stream ? avcodec_alloc_context3(codec) : nullptr;
    }

    bool open(AVCodecContext* codec, AVStream* stream) {
        // Such containers keep codec headers in the file header, not in the packets. The encoder
        // reads this flag while opening, so it must be set first.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, codec->codec, nullptr) < 0) return false;
        stream->time_base = codec->time_base;
        return avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    }

    // The codec the container takes as it is, else the container's own.
    const AVCodec* encoderFor(AVCodecID wanted, AVCodecID own) const {
        // The query can also answer "no" or, with a negative value, "unknown"; only a clear yes
        // selects the wanted codec.
        if (avformat_query_codec(format->oformat, wanted, FF_COMPLIANCE_NORMAL) == 1) return avcodec_find_encoder(wanted);
        return own == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(own);
    }
};

AVSampleFormat sampleFormatFor(const AVCodec* codec) {
    static constexpr AVSampleFormat kPreferred[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16,
                                                    AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32};
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
    // The order of preference decides, not the encoder's own order: for a list of S16P, FLTP the
    // result is FLTP. If none matches, the first listed format is returned, and putSample then
    // refuses it.
    for (AVSampleFormat want : kPreferred)
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == want) return want;
    return codec->sample_fmts[0];
}

// One mono sample in the frame's format (mono: planar and packed lie alike).
bool putSample(AVFrame& frame, int index, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    switch (frame.format) {
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_FLT:
            reinterpret_cast<float*>(frame.data[0])[index] = value;
            return true;
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
            // 0.5 becomes 16383 and -1 becomes -32767. The clamp above keeps values outside the
            // range from overflowing the integer.
            reinterpret_cast<std::int16_t*>(frame.data[0])[index] = static_cast<std::int16_t>(value * 32767);
            return true;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P:
            // The factor is a double because a float would round it up to 2147483648, which does
            // not fit the integer when value is 1.
            reinterpret_cast<std::int32_t*>(frame.data[0])[index] = static_cast<std::int32_t>(value * 2147483647.0);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Changes only the pixel format, not the size. The frame must already have its format, size and
// buffers; success means that all its rows were written.
bool copyRgbaToFrame(const std::uint8_t* rgba, AVFrame& frame) {
    SwsContext* sws = sws_getContext(frame.width, frame.height, AV_PIX_FMT_RGBA, frame.width, frame.height,
                                     static_cast<AVPixelFormat>(frame.format), SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    const std::uint8_t* src[1] = {rgba};
    const int stride[1] = {frame.width * 4};
    int rows = sws_scale(sws, src, stride, 0, frame.height, frame.data, frame.linesize);
    sws_freeContext(sws);
    return rows == frame.height;
}

std::optional<std::string> writeClip(const std::string& path, const ClipSpec& spec) {
    auto fail = [&](const std::string& what) { return std::optional<std::string>(path + ": " + what); };
    const bool withVideo = spec.width > 0 && spec.height > 0;
    if (!withVideo && !spec.sound) return fail("a clip needs a picture size or sound");
    // Written as !(x > 0) so that a length that is not a number is refused as well.
    if (spec.fps <= 0 || !(spec.seconds > 0)) return fail("a clip needs a positive length and frame rate");
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str()) < 0)
        return fail("no container for this file name");
    if (withVideo) {
        out.video = out.addStream(out.encoderFor(AV_CODEC_ID_MPEG4, out.format->oformat->video_codec), out.videoStream);
        if (!out.video) return fail("the container takes no video this machine can encode");
        out.video->width = spec.width;
        out.video->height = spec.height;
        // One tick is one frame, so the frame index can be used directly as the pts below.
        out.video->time_base = {1, spec.fps};
        out.video->framerate = {spec.fps, 1};
        out.video->pix_fmt = AV_PIX_FMT_YUV420P;
        out.video->gop_size = 5;
        out.video->bit_rate = 800000;
        if (!out.open(out.video, out.videoStream)) return fail("the video encoder does not open");
    }
    const int rate = kClipSampleRate;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
    int block = 1024;
    if (spec.sound) {
        const AVCodec* codec = out.encoderFor(AV_CODEC_ID_PCM_S16LE, out.format->oformat->audio_codec);
        out.sound = out.addStream(codec, out.soundStream);
        if (!out.sound) return fail("the container takes no sound this machine can encode");
        sampleFormat = sampleFormatFor(codec);
        out.sound->sample_fmt = sampleFormat;
        out.sound->sample_rate = rate;
        out.sound->bit_rate = 96000;
        out.sound->time_base = {1, rate};
        av_channel_layout_default(&out.sound->ch_layout, 1);
        if (!out.open(out.sound, out.soundStream)) return fail("the sound encoder does not open");
        // An encoder with a fixed frame size needs blocks of that size. PCM reports 0 and takes
        // blocks of any length, so 1024 stays.
        if (out.sound->frame_size > 0) block = out.sound->frame_size;
    }
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot be written");
    if (avformat_write_header(out.format, nullptr) < 0) return fail("the container header cannot be written");

    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    bool ok = picture && sound;
    if (ok) {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = spec.width;
        picture->height = spec.height;
    }
    ok = ok && (!withVideo || av_frame_get_buffer(picture, 0) >= 0);
    // The fraction is dropped: 1.5 s at 25 fps gives 37 frames, and the sound then has to reach
    // sample 37 * 44100 / 25 = 65268.
    const int frames = static_cast<int>(spec.seconds * spec.fps);
    std::int64_t samplesWritten = 0;
    for (int i = 0; ok && i < frames; ++i) {
        if (withVideo) {
            // The encoder may still hold the buffer of the previous picture. This call gives the
            // frame its own copy in that case, so painting cannot alter a picture that is waiting
            // to be encoded.
            ok = av_frame_make_writable(picture) >= 0;
            if (ok && spec.paint) ok = spec.paint(*picture, i);
            picture->pts = i;
            ok = ok && out.encode(out.video, out.videoStream, picture);
        }
        // Sound up to the end of this frame, in blocks the encoder takes.
        while (ok && spec.sound && samplesWritten < std::int64_t(i + 1) * rate / spec.fps) {
            // Unref drops the old buffer and resets the fields, so format, rate, size and layout
            // must be set again before a new buffer is requested.
            av_frame_unref(sound);
            sound->format = sampleFormat;
            sound->sample_rate = rate;
            sound->nb_samples = block;
            av_channel_layout_default(&sound->ch_layout, 1);
            ok = av_frame_get_buffer(sound, 0) >= 0;
            for (int s = 0; ok && s < block; ++s)
                ok = putSample(*sound, s, spec.sample ? spec.sample(samplesWritten + s) : 0.0f);
            sound->pts = samplesWritten;
            samplesWritten += block;
            ok = ok && out.encode(out.sound, out.soundStream, sound);
        }
    }
    // Encoders may keep frames back, so both are drained with a null frame before the trailer
    // closes the file.
    if (withVideo) ok = ok && out.encode(out.video, out.videoStream, nullptr);
    if (spec.sound) ok = ok && out.encode(out.sound, out.soundStream, nullptr);
    av_frame_free(&picture);
    av_frame_free(&sound);
    // Runs even after a failed frame, since the header has been written by now. The result is
    // checked only after both frames are freed, because Output does not own them.
    bool trailer = av_write_trailer(out.format) >= 0;
    if (!ok || !trailer) return fail("encoding failed");
    return std::nullopt;
}

}  // namespace placeholders
