#include "tests/support/MovieClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>

namespace test {
namespace {

struct Writer {
  AVFormatContext* output = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();

  ~Writer() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (output != nullptr) {
      if (output->pb != nullptr) {
        avio_closep(&output->pb);
      }
      avformat_free_context(output);
    }
  }

  // Sends one frame (or null to flush) and writes every packet that comes out.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
    if (avcodec_send_frame(codec, input) < 0) {
      return false;
    }
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
        return true;
      }
      if (r < 0) {
        return false;
      }
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(output, packet) < 0) {
        return false;
      }
    }
  }
};

uint8_t Clamp(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

}  // namespace

bool WriteMovieClip(const std::string& path, const MovieClip& clip) {
  av_log_set_level(AV_LOG_ERROR);
  Writer w;
  if (w.packet == nullptr || w.frame == nullptr ||
      avformat_alloc_output_context2(&w.output, nullptr, "mpeg", path.c_str()) < 0) {
    return false;
  }
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  w.video = avcodec_alloc_context3(videoCodec);
  if (w.video == nullptr) {
    return false;
  }
  w.video->width = clip.width;
  w.video->height = clip.height;
  w.video->time_base = AVRational{1, 25};
  w.video->framerate = AVRational{25, 1};
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  w.video->gop_size = 0;  // every picture a key picture: flat colours come back exactly
  w.video->max_b_frames = 0;
  w.video->flags |= AV_CODEC_FLAG_QSCALE;
  w.video->global_quality = FF_QP2LAMBDA * 2;
  if (w.output->oformat->flags & AVFMT_GLOBALHEADER) {
    w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  if (avcodec_open2(w.video, videoCodec, nullptr) < 0) {
    return false;
  }
  w.videoStream = avformat_new_stream(w.output, nullptr);
  if (w.videoStream == nullptr || avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0) {
    return false;
  }
  w.videoStream->time_base = w.video->time_base;

  if (clip.tone) {
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    w.audio = avcodec_alloc_context3(audioCodec);
    if (w.audio == nullptr) {
      return false;
    }
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = 44100;
    w.audio->bit_rate = 192000;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&w.audio->ch_layout, &stereo);
    w.audio->time_base = AVRational{1, 44100};
    if (avcodec_open2(w.audio, audioCodec, nullptr) < 0) {
      return false;
    }
    w.audioStream = avformat_new_stream(w.output, nullptr);
    if (w.audioStream == nullptr || avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0) {
      return false;
    }
    w.audioStream->time_base = w.audio->time_base;
  }

  if (avio_open(&w.output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(w.output, nullptr) < 0) {
    return false;
  }

  int64_t samplesWritten = 0;
  const int64_t totalSamples = static_cast<int64_t>(clip.colors.size()) * 44100 / 25;
  for (size_t i = 0; i < clip.colors.size(); ++i) {
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = clip.width;
    w.frame->height = clip.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) {
      return false;
    }
    const double r = (clip.colors[i] >> 16) & 0xFF;
    const double g = (clip.colors[i] >> 8) & 0xFF;
    const double b = clip.colors[i] & 0xFF;
    // Studio-range BT.601, the matrix the decoder applies back.
    const uint8_t y = Clamp(16 + 0.2568 * r + 0.5041 * g + 0.0979 * b);
    const uint8_t u = Clamp(128 - 0.1482 * r - 0.2910 * g + 0.4392 * b);
    const uint8_t v = Clamp(128 + 0.4392 * r - 0.3678 * g - 0.0714 * b);
    for (int row = 0; row < clip.height; ++row) {
      std::fill_n(w.frame->data[0] + row * w.frame->linesize[0], clip.width, y);
    }
    for (int row = 0; row < (clip.height + 1) / 2; ++row) {
      std::fill_n(w.frame->data[1] + row * w.frame->linesize[1], (clip.width + 1) / 2, u);
      std::fill_n(w.frame->data[2] + row * w.frame->linesize[2], (clip.width + 1) / 2, v);
    }
    w.frame->pts = static_cast<int64_t>(i);
    if (!w.Encode(w.video, w.videoStream, w.frame)) {
      return false;
    }
    // Sound up to the end of this picture, in whole encoder frames.
    const int64_t soundUntil = std::min(totalSamples, static_cast<int64_t>(i + 1) * 44100 / 25);
    while (w.audio != nullptr && samplesWritten < soundUntil) {
      av_frame_unref(w.frame);
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->sample_rate = 44100;
      w.frame->nb_samples = w.audio->frame_size;
      av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
      if (av_frame_get_buffer(w.frame, 0) < 0) {
        return false;
      }
      int16_t* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
      for (int s = 0; s < w.audio->frame_size; ++s) {
        const double t = static_cast<double>(samplesWritten + s) / 44100.0;
        const int16_t value = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * clip.toneHz * t)));
        samples[s * 2] = value;
        samples[s * 2 + 1] = value;
      }
      w.frame->pts = samplesWritten;
      samplesWritten += w.audio->frame_size;
      if (!w.Encode(w.audio, w.audioStream, w.frame)) {
        return false;
      }
    }
  }
  if (!w.Encode(w.video, w.videoStream, nullptr) || (w.audio != nullptr && !w.Encode(w.audio, w.audioStream, nullptr))) {
    return false;
  }
  return av_write_trailer(w.output) >= 0;
}

}  // namespace test
