#include "TestClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>

namespace testing_support {
namespace {

struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVPacket* packet = av_packet_alloc();

    ~Output() {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }

    bool encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        if (avcodec_send_frame(codec, frame) < 0)
            return false;
        while (avcodec_receive_packet(codec, packet) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    }

    AVCodecContext* addStream(const AVCodec* codec, AVStream*& stream) {
        stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
        return stream ? avcodec_alloc_context3(codec) : nullptr;
    }

    bool open(AVCodecContext* codec, AVStream* stream) {
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, codec->codec, nullptr) < 0)
            return false;
        stream->time_base = codec->time_base;
        return avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    }
};

void paint(AVFrame* frame) {
    for (int y = 0; y < frame->height; ++y) {
        bool top = y < frame->height / 2;
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = top ? 81 : 41;
        if (y % 2 == 0)
            for (int x = 0; x < frame->width / 2; ++x) {
                frame->data[1][y / 2 * frame->linesize[1] + x] = top ? 90 : 240;
                frame->data[2][y / 2 * frame->linesize[2] + x] = top ? 240 : 110;
            }
    }
}

}  // namespace

bool writeTestClip(const std::string& path, int width, int height, int fps, double seconds, bool withSound) {
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str()) < 0)
        return false;
    const bool withVideo = width > 0;
    if (withVideo) {
        out.video = out.addStream(avcodec_find_encoder(AV_CODEC_ID_MPEG4), out.videoStream);
        if (!out.video)
            return false;
        out.video->width = width;
        out.video->height = height;
        out.video->time_base = {1, fps};
        out.video->framerate = {fps, 1};
        out.video->pix_fmt = AV_PIX_FMT_YUV420P;
        out.video->gop_size = 5;
        out.video->bit_rate = 800000;
        if (!out.open(out.video, out.videoStream))
            return false;
    }
    const int rate = 44100;
    const bool vorbis = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
    const AVSampleFormat sampleFormat = vorbis ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    int block = 1024;
    if (withSound) {
        out.sound = out.addStream(vorbis ? avcodec_find_encoder_by_name("libvorbis")
                                         : avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE),
                                  out.soundStream);
        if (!out.sound)
            return false;
        out.sound->sample_fmt = sampleFormat;
        out.sound->sample_rate = rate;
        out.sound->bit_rate = 96000;
        out.sound->time_base = {1, rate};
        av_channel_layout_default(&out.sound->ch_layout, 1);
        if (!out.open(out.sound, out.soundStream))
            return false;
        if (out.sound->frame_size > 0)
            block = out.sound->frame_size;
    }
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out.format, nullptr) < 0)
        return false;

    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    bool ok = picture && sound;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    ok = ok && (!withVideo || av_frame_get_buffer(picture, 0) >= 0);
    const int frames = static_cast<int>(seconds * fps);
    std::int64_t samplesWritten = 0;
    for (int i = 0; ok && i < frames; ++i) {
        if (withVideo) {
            ok = av_frame_make_writable(picture) >= 0;
            paint(picture);
            picture->pts = i;
            ok = ok && out.encode(out.video, out.videoStream, picture);
        }
        // Sound up to the end of this frame, in blocks the encoder takes.
        while (ok && withSound && samplesWritten < std::int64_t(i + 1) * rate / fps) {
            av_frame_unref(sound);
            sound->format = sampleFormat;
            sound->sample_rate = rate;
            sound->nb_samples = block;
            av_channel_layout_default(&sound->ch_layout, 1);
            ok = av_frame_get_buffer(sound, 0) >= 0;
            for (int s = 0; ok && s < block; ++s) {
                bool high = ((samplesWritten + s) / 50) % 2 == 0;
                if (vorbis)
                    reinterpret_cast<float*>(sound->data[0])[s] = high ? 0.5f : -0.5f;
                else
                    reinterpret_cast<std::int16_t*>(sound->data[0])[s] = high ? 16383 : -16383;
            }
            sound->pts = samplesWritten;
            samplesWritten += block;
            ok = ok && out.encode(out.sound, out.soundStream, sound);
        }
    }
    if (withVideo)
        ok = ok && out.encode(out.video, out.videoStream, nullptr);
    if (withSound)
        ok = ok && out.encode(out.sound, out.soundStream, nullptr);
    av_frame_free(&picture);
    av_frame_free(&sound);
    return av_write_trailer(out.format) >= 0 && ok;
}

}  // namespace testing_support
