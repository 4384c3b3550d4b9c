// The libav decoder module: video, and the sound formats the engine does not read itself.
#include "engine/media/libav/LibavEntry.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// 200 failures in a row are stepped over and the next one ends the decoding. The same number
// bounds the rounds spent on draining.
constexpr int kMaxDamagedInARow = 200;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Gives an opened decoder that the caller must free, or null when there is no codec, no memory or
// the open fails. In the last case avcodec_free_context sets context to null, which is then
// returned.
AVCodecContext* openCodec(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return nullptr;
    context->pkt_timebase = stream->time_base;
    context->thread_count = 2;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

// Pulls pictures and sound out of one file: next asks both codecs for output and feeds them a
// packet when neither has any. The raw libav objects are owned here and freed in the destructor.
// video_ is null for a file opened for sound alone, and audio_ is null when there is no usable
// sound, so each use checks them first.
class LibavDecoder final : public MediaDecoder {
public:
    static void open(const char* path, const AudioTarget* audio, bool soundOnly, LibavOpened& out);
    ~LibavDecoder() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool hasAudio() const override { return audio_ != nullptr; }
    double frameDuration() const override { return frameDuration_; }
    Item next(std::uint8_t* rgba, double& seconds, std::vector<std::uint8_t>& samples) override;
    const std::string& error() const override { return error_; }

private:
    LibavDecoder() = default;
    bool openFile(const std::string& path, std::string& error);
    bool openVideo(std::string& error);
    bool openAudio(const AudioTarget& target);
    bool receiveVideo(std::uint8_t* rgba, double& seconds);
    bool receiveAudio(std::vector<std::uint8_t>& samples);
    void fail(const std::string& what, int code);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    int width_ = 0;
    int height_ = 0;
    // Channels after resampling, not those of the file; sizes in samples are computed with it.
    int audioChannels_ = 0;
    double timeBase_ = 0;
    double startSeconds_ = 0;
    double frameDuration_ = 1.0 / 30;
    // Time of the last picture handed out, below which the next one may not fall.
    double lastSeconds_ = -1;
    bool draining_ = false;
    bool videoEnded_ = false;
    bool audioEnded_ = false;
    int idleWhileDraining_ = 0;
    int damagedInARow_ = 0;
    std::string path_;
    std::string error_;
};

bool LibavDecoder::openFile(const std::string& path, std::string& error) {
    path_ = path;
    int code = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (code >= 0)
        code = avformat_find_stream_info(format_, nullptr);
    // Allocated even when the open failed; the destructor frees both either way.
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    // Checked only after a good open, so that the file's own error is not overwritten.
    if (code >= 0 && (!frame_ || !packet_))
        code = AVERROR(ENOMEM);
    if (code < 0)
        error = avError(code);
    return code >= 0;
}

bool LibavDecoder::openVideo(std::string& error) {
    videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream_ < 0) {
        error = "no video stream";
        return false;
    }
    AVStream* stream = format_->streams[videoStream_];
    video_ = openCodec(stream);
    if (!video_) {
        error = "no decoder for its video";
        return false;
    }
    // The size stays fixed from here on, since callers allocate width * height * 4 bytes by it;
    // receiveVideo scales each picture to it.
    width_ = video_->width;
    height_ = video_->height;
    if (width_ <= 0 || height_ <= 0 || av_image_check_size(width_, height_, 0, nullptr) < 0) {
        error = "no usable picture size";
        return false;
    }
    timeBase_ = av_q2d(stream->time_base);
    // Picture times count from the stream's start: with a time base of 1/1000 and a start of 500,
    // a timestamp of 540 becomes 0.04 seconds.
    startSeconds_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * timeBase_;
    AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
    // A rate of 25/1 gives 0.04 seconds; without a known rate the default of 1/30 stays.
    if (rate.num > 0 && rate.den > 0)
        frameDuration_ = av_q2d(av_inv_q(rate));
    return true;
}

// Either sets out.decoder or leaves the reason in out.error. A video whose sound cannot be opened
// still succeeds, with soundFailed set. With soundOnly, audio must not be null. On failure the
// half-opened decoder is released as d goes out of scope.
void LibavDecoder::open(const char* path, const AudioTarget* audio, bool soundOnly, LibavOpened& out) {
    std::unique_ptr<LibavDecoder> d(new LibavDecoder());
    std::string why;
    if (soundOnly) {
        // openAudio also returns true for a file without a sound stream, hence the extra check of
        // audio_. why is empty then, which selects the general message.
        if (!d->openFile(path, why) || !d->openAudio(*audio) || !d->audio_) {
            out.error = std::string("cannot open sound ") + path + ": " + (why.empty() ? "no decodable sound" : why);
            return;
        }
    } else {
        if (!d->openFile(path, why) || !d->openVideo(why)) {
            out.error = std::string("cannot open video ") + path + ": " + why;
            return;
        }
        out.soundFailed = audio && !d->openAudio(*audio);
    }
    out.decoder = std::move(d);
}

bool LibavDecoder::openAudio(const AudioTarget& target) {
    // The video stream is passed as the related one, so that sound belonging to it is preferred;
    // it is -1 for sound alone.
    audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
    if (audioStream_ < 0)
        return true;  // a silent video
    audio_ = openCodec(format_->streams[audioStream_]);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, target.channels);
    // One weight for each output channel, as mono has a single input: {1.0, 1.0} for stereo.
    std::vector<double> fullLevel(static_cast<std::size_t>(target.channels), 1.0);
    // The order matters: audio_ is tested before it is used, and the matrix has to be set after
    // the resampler is allocated but before swr_init.
    if (!audio_ || swr_alloc_set_opts2(&resampler_, &layout, AV_SAMPLE_FMT_S16, target.frequency, &audio_->ch_layout,
                                       audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
        // Mono goes to both sides at full level, as the mixer plays mono effects.
        (audio_->ch_layout.nb_channels == 1 && swr_set_matrix(resampler_, fullLevel.data(), 1) < 0) ||
        swr_init(resampler_) < 0) {
        // Leaves the state of a file without sound: hasAudio is false and, with the index at -1,
        // no packet is sent to the sound codec.
        avcodec_free_context(&audio_);
        swr_free(&resampler_);
        audioStream_ = -1;
        return false;
    }
    audioChannels_ = target.channels;
    return true;
}

// These calls accept null, so a decoder that failed halfway through opening can be destroyed as
// well.
LibavDecoder::~LibavDecoder() {
    sws_freeContext(scaler_);
    swr_free(&resampler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&audio_);
    avcodec_free_context(&video_);
    avformat_close_input(&format_);
}

void LibavDecoder::fail(const std::string& what, int code) {
    error_ = "video " + path_ + ": " + what + ": " + avError(code);
}

// False means that no picture came of this call: the codec wants more input, has ended or failed,
// or the picture could not be converted.
bool LibavDecoder::receiveVideo(std::uint8_t* rgba, double& seconds) {
    if (!video_)
        return false;
    int code = avcodec_receive_frame(video_, frame_);
    // Only the end code counts as the end; a codec that merely wants more input leaves this false.
    videoEnded_ = code == AVERROR_EOF;
    if (code < 0)
        return false;
    // Reuses the scaler while the source size and format stay the same and replaces it when they
    // change in mid-stream.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                   width_, height_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool converted = false;
    if (scaler_) {
        std::uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
        int strides[4] = {width_ * 4, 0, 0, 0};
        converted = sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides) > 0;
    }
    std::int64_t pts = frame_->best_effort_timestamp;
    // A picture without a timestamp is placed one frame after the last: 1.00 becomes 1.04 at 25
    // per second.
    seconds = pts == AV_NOPTS_VALUE ? lastSeconds_ + frameDuration_ : pts * timeBase_ - startSeconds_;
    // Keeps the times from running backwards, so pictures can be queued in the order they come.
    if (seconds < lastSeconds_)
        seconds = lastSeconds_;
    av_frame_unref(frame_);
    // A picture that was not converted is dropped and leaves lastSeconds_ as it was.
    if (!converted)
        return false;
    lastSeconds_ = seconds;
    return true;
}

bool LibavDecoder::receiveAudio(std::vector<std::uint8_t>& samples) {
    if (!audio_)
        return false;
    int code = avcodec_receive_frame(audio_, frame_);
    audioEnded_ = code == AVERROR_EOF;
    if (code < 0)
        return false;
    // An upper bound that includes samples the resampler still holds. The buffer grows to it and
    // is then cut to what was written: with room for 1200 frames and 1115 converted, 85 are taken
    // off.
    int capacity = swr_get_out_samples(resampler_, frame_->nb_samples);
    bool got = false;
    if (capacity > 0) {
        std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(capacity) * audioChannels_ * 2);
        std::uint8_t* out = samples.data() + at;
        int n = swr_convert(resampler_, &out, capacity, const_cast<const std::uint8_t**>(frame_->extended_data),
                            frame_->nb_samples);
        samples.resize(at + static_cast<std::size_t>(std::max(n, 0)) * audioChannels_ * 2);
        // The resampler may take a frame and give nothing yet; next then carries on with its loop.
        got = n > 0;
    }
    av_frame_unref(frame_);
    return got;
}

MediaDecoder::Item LibavDecoder::next(std::uint8_t* rgba, double& seconds, std::vector<std::uint8_t>& samples) {
    for (;;) {
        // Both codecs are asked for output before another packet is read, since one that is full
        // of undelivered frames refuses new input.
        if (receiveVideo(rgba, seconds))
            return Item::Video;
        if (receiveAudio(samples))
            return Item::Audio;
        if (draining_) {
            // Flushed decoders give what they hold, then report their end.
            if (((videoEnded_ || !video_) && (audioEnded_ || !audio_)) || ++idleWhileDraining_ > kMaxDamagedInARow)
                return Item::End;
            continue;
        }
        int code = av_read_frame(format_, packet_);
        // A read error with the file at its end is treated as the end, so a cut-off file still
        // delivers what the codecs hold.
        if (code == AVERROR_EOF || (code < 0 && format_->pb && avio_feof(format_->pb))) {
            // A null packet tells a codec that no more input follows, so it releases its delayed
            // frames.
            if (video_)
                avcodec_send_packet(video_, nullptr);
            if (audio_)
                avcodec_send_packet(audio_, nullptr);
            draining_ = true;
            continue;
        }
        if (code < 0) {
            if (++damagedInARow_ > kMaxDamagedInARow) {
                fail("cannot read", code);
                return Item::Error;
            }
            continue;
        }
        // Packets of other streams, such as subtitles, have no target and are just released.
        AVCodecContext* target = videoStream_ >= 0 && packet_->stream_index == videoStream_ ? video_
                                 : packet_->stream_index == audioStream_ ? audio_
                                                                         : nullptr;
        int sent = target ? avcodec_send_packet(target, packet_) : 0;
        // Needed after each read, sent or not; the codec keeps its own reference to the data.
        av_packet_unref(packet_);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            if (++damagedInARow_ > kMaxDamagedInARow) {
                fail("cannot decode", sent);
                return Item::Error;
            }
        } else {
            damagedInARow_ = 0;
        }
    }
}

}  // namespace
}  // namespace engine

// C linkage keeps the name unmangled and default visibility exports it, so the module can be
// looked up by this symbol.
extern "C" __attribute__((visibility("default"))) void kova_libav_open_1(const char* path,
                                                                         const engine::AudioTarget* audio,
                                                                         bool soundOnly, engine::LibavOpened& out) {
    engine::LibavDecoder::open(path, audio, soundOnly, out);
}
