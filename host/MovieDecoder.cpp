#include "host/MovieDecoder.h"

#include "host/Clock.h"
#include "host/MovieAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

namespace {

// Three pictures: one shown, one waiting, one being decoded.
constexpr int kQueueSlots = 3;
// Two seconds of sound: more than a system stream interleaves ahead of its pictures.
constexpr uint32_t kAudioCapacityFrames = 2 * kMovieAudioRate;
constexpr uint32_t kDefaultFrameMs = 33;
// How long, in real time, taking a due picture waits for a decoder that is behind the clock. A
// decoder this far behind is starved or stuck: the step goes on without the picture.
constexpr uint32_t kLatePictureWaitMs = 250;

struct Slot {
  std::vector<uint32_t> pixels;
  uint32_t timeMs = 0;
};

int Interrupted(void* movie);

// Test seams: a delay of the decoder thread before each picture it queues, and another bound of
// the waits for a late picture (0: kLatePictureWaitMs).
std::atomic<uint32_t> gPictureDelayMs{0};
std::atomic<uint32_t> gLatePictureWaitMs{0};

std::chrono::milliseconds LatePictureWait() {
  const uint32_t wait = gLatePictureWaitMs.load();
  return std::chrono::milliseconds(wait != 0 ? wait : kLatePictureWaitMs);
}

}  // namespace

class MovieDecoder {
 public:
  ~MovieDecoder();
  bool Open(const char* path, uint32_t maxWidth, uint32_t maxHeight);
  void Start() { thread_ = std::thread([this] { Decode(); }); }

  void Run(bool run);
  bool IsRunning() const;
  bool IsReady() const;
  bool WaitReady(uint32_t milliseconds) const;
  bool TakeFrame(MovieFrame* frame);
  void ReleaseFrame();
  bool IsFinished() const;
  uint32_t Queued() const;
  uint32_t Dropped() const;

  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAudio = false;
  std::atomic<bool> stop{false};

 private:
  void Decode();
  bool DrainVideo(AVFrame* frame);
  void DrainAudio(AVFrame* frame);
  bool PushPicture(const AVFrame* frame);
  uint32_t PictureTime(const AVFrame* frame);
  uint32_t ElapsedLocked() const;

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVRational videoTimeBase_{1, 1};
  int64_t firstPts_ = AV_NOPTS_VALUE;
  uint32_t frameMs_ = kDefaultFrameMs;
  uint32_t nextTimeMs_ = 0;
  std::vector<int16_t> sound_;
  std::thread thread_;

  // Shared with the game thread, under lock_.
  mutable std::mutex lock_;
  std::condition_variable slotFreed_;
  mutable std::condition_variable readied_;  // a picture was queued, or decoding ended
  Slot slots_[kQueueSlots];
  int head_ = 0;
  int count_ = 0;
  bool taken_ = false;
  bool ended_ = false;
  uint32_t endMs_ = 0;  // when the last decoded picture's time is over
  uint32_t dropped_ = 0;
  bool running_ = false;
  uint32_t clockStart_ = 0;  // host clock at elapsed 0, while running
  uint32_t heldElapsed_ = 0;  // elapsed movie time, while held
};

namespace {

int Interrupted(void* movie) { return static_cast<MovieDecoder*>(movie)->stop.load() ? 1 : 0; }

AVCodecContext* OpenDecoder(AVFormatContext* format, AVMediaType type, int* index) {
  const AVCodec* codec = nullptr;
  const int found = av_find_best_stream(format, type, -1, -1, &codec, 0);
  if (found < 0 || codec == nullptr) {
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) {
    return nullptr;
  }
  if (avcodec_parameters_to_context(context, format->streams[found]->codecpar) < 0 ||
      avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  *index = found;
  return context;
}

}  // namespace

bool MovieDecoder::Open(const char* path, uint32_t maxWidth, uint32_t maxHeight) {
  format_ = avformat_alloc_context();
  if (format_ == nullptr) {
    return false;
  }
  format_->interrupt_callback.callback = Interrupted;
  format_->interrupt_callback.opaque = this;
  if (avformat_open_input(&format_, path, nullptr, nullptr) < 0) {
    format_ = nullptr;  // freed by the failed open
    return false;
  }
  if (avformat_find_stream_info(format_, nullptr) < 0) {
    return false;
  }
  video_ = OpenDecoder(format_, AVMEDIA_TYPE_VIDEO, &videoIndex_);
  if (video_ == nullptr || video_->width <= 0 || video_->height <= 0 ||
      static_cast<uint32_t>(video_->width) > maxWidth || static_cast<uint32_t>(video_->height) > maxHeight) {
    return false;
  }
  width = static_cast<uint32_t>(video_->width);
  height = static_cast<uint32_t>(video_->height);
  AVStream* stream = format_->streams[videoIndex_];
  videoTimeBase_ = stream->time_base;
  const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
  if (rate.num > 0 && rate.den > 0) {
    frameMs_ = static_cast<uint32_t>(std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000));
  }
  for (Slot& slot : slots_) {
    slot.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  }
  audio_ = OpenDecoder(format_, AVMEDIA_TYPE_AUDIO, &audioIndex_);
  hasAudio = audio_ != nullptr;
  if (hasAudio) {
    MovieAudioOpen(kAudioCapacityFrames);
  }
  return true;
}

MovieDecoder::~MovieDecoder() {
  stop = true;
  {
    std::lock_guard<std::mutex> hold(lock_);
    slotFreed_.notify_all();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  if (hasAudio) {
    MovieAudioClose();
  }
  swr_free(&resampler_);
  sws_freeContext(scaler_);
  avcodec_free_context(&audio_);
  avcodec_free_context(&video_);
  avformat_close_input(&format_);
}

uint32_t MovieDecoder::PictureTime(const AVFrame* frame) {
  uint32_t time = nextTimeMs_;
  const int64_t pts = frame->best_effort_timestamp;
  if (pts != AV_NOPTS_VALUE) {
    if (firstPts_ == AV_NOPTS_VALUE) {
      firstPts_ = pts;
    }
    const int64_t ms = av_rescale_q(pts - firstPts_, videoTimeBase_, AVRational{1, 1000});
    // Pictures never go back in time, and a wild time stamp cannot push the movie past a minute
    // beyond where it was.
    time = static_cast<uint32_t>(std::clamp<int64_t>(ms, nextTimeMs_ == 0 ? 0 : nextTimeMs_ - frameMs_,
                                                     static_cast<int64_t>(nextTimeMs_) + 60000));
  }
  nextTimeMs_ = time + frameMs_;
  return time;
}

bool MovieDecoder::PushPicture(const AVFrame* frame) {
  if (frame->width <= 0 || frame->height <= 0 || frame->format < 0) {
    return true;  // nothing to show; keep decoding
  }
  if (const uint32_t delay = gPictureDelayMs.load(); delay != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  }
  Slot* slot;
  {
    std::unique_lock<std::mutex> hold(lock_);
    slotFreed_.wait(hold, [this] { return stop.load() || count_ < kQueueSlots; });
    if (stop) {
      return false;
    }
    slot = &slots_[(head_ + count_) % kQueueSlots];
  }
  // The slot past the queue's end belongs to this thread until it is counted in.
  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 static_cast<int>(width), static_cast<int>(height), AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) {
    return true;
  }
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(slot->pixels.data()), nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(width * 4), 0, 0, 0};
  sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides);
  const uint32_t time = PictureTime(frame);
  std::lock_guard<std::mutex> hold(lock_);
  slot->timeMs = time;
  endMs_ = time + frameMs_;
  ++count_;
  readied_.notify_all();
  return true;
}

bool MovieDecoder::DrainVideo(AVFrame* frame) {
  while (avcodec_receive_frame(video_, frame) == 0) {
    const bool more = PushPicture(frame);
    av_frame_unref(frame);
    if (!more) {
      return false;
    }
  }
  return true;
}

void MovieDecoder::DrainAudio(AVFrame* frame) {
  while (avcodec_receive_frame(audio_, frame) == 0) {
    if (resampler_ == nullptr) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kMovieAudioRate, &frame->ch_layout,
                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
          swr_init(resampler_) < 0) {
        swr_free(&resampler_);
        av_frame_unref(frame);
        continue;
      }
    }
    const int capacity = swr_get_out_samples(resampler_, frame->nb_samples);
    if (capacity > 0) {
      if (sound_.size() < static_cast<size_t>(capacity) * 2) {
        sound_.resize(static_cast<size_t>(capacity) * 2);
      }
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound_.data())};
      const int made = swr_convert(resampler_, out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                   frame->nb_samples);
      if (made > 0) {
        MovieAudioWrite(sound_.data(), static_cast<uint32_t>(made));
      }
    }
    av_frame_unref(frame);
  }
}

void MovieDecoder::Decode() {
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool more = packet != nullptr && frame != nullptr;
  while (more && !stop) {
    if (av_read_frame(format_, packet) < 0) {
      // End of the file (or a damaged one): flush what the decoders still hold.
      avcodec_send_packet(video_, nullptr);
      DrainVideo(frame);
      if (audio_ != nullptr) {
        avcodec_send_packet(audio_, nullptr);
        DrainAudio(frame);
      }
      break;
    }
    if (packet->stream_index == videoIndex_) {
      if (avcodec_send_packet(video_, packet) >= 0) {
        more = DrainVideo(frame);
      }
    } else if (packet->stream_index == audioIndex_ && audio_ != nullptr) {
      if (avcodec_send_packet(audio_, packet) >= 0) {
        DrainAudio(frame);
      }
    }
    av_packet_unref(packet);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  std::lock_guard<std::mutex> hold(lock_);
  ended_ = true;
  readied_.notify_all();
}

uint32_t MovieDecoder::ElapsedLocked() const {
  return running_ ? ClockMilliseconds() - clockStart_ : heldElapsed_;
}

void MovieDecoder::Run(bool run) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (run == running_) {
      return;
    }
    if (run) {
      clockStart_ = ClockMilliseconds() - heldElapsed_;
    } else {
      heldElapsed_ = ClockMilliseconds() - clockStart_;
    }
    running_ = run;
  }
  if (hasAudio) {
    MovieAudioRun(run);
  }
}

bool MovieDecoder::IsRunning() const {
  std::lock_guard<std::mutex> hold(lock_);
  return running_;
}

bool MovieDecoder::IsReady() const {
  std::lock_guard<std::mutex> hold(lock_);
  return count_ > 0 || ended_;
}

bool MovieDecoder::WaitReady(uint32_t milliseconds) const {
  std::unique_lock<std::mutex> hold(lock_);
  return readied_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return count_ > 0 || ended_; });
}

bool MovieDecoder::TakeFrame(MovieFrame* frame) {
  std::unique_lock<std::mutex> hold(lock_);
  if (!running_ || taken_) {
    return false;
  }
  const uint32_t elapsed = ElapsedLocked();
  const auto deadline = std::chrono::steady_clock::now() + LatePictureWait();
  for (;;) {
    while (count_ >= 2 && slots_[(head_ + 1) % kQueueSlots].timeMs <= elapsed) {
      head_ = (head_ + 1) % kQueueSlots;
      --count_;
      ++dropped_;
      slotFreed_.notify_one();
    }
    // The picture after the last decoded one is due and the decoder is still at it: wait for it,
    // as a decoding thread that presents its own pictures would show it once made. Not waiting
    // lets a frame loop that outruns the decoder (a fixed clock, or a starved decoding thread)
    // step through the movie's time without its pictures and without the frames they drive.
    if (ended_ || endMs_ > elapsed ||
        readied_.wait_until(hold, deadline) == std::cv_status::timeout) {
      break;
    }
  }
  if (count_ == 0 || slots_[head_].timeMs > elapsed) {
    return false;
  }
  const Slot& slot = slots_[head_];
  *frame = MovieFrame{slot.pixels.data(), width, height, slot.timeMs};
  taken_ = true;
  return true;
}

void MovieDecoder::ReleaseFrame() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!taken_) {
    return;
  }
  taken_ = false;
  head_ = (head_ + 1) % kQueueSlots;
  --count_;
  slotFreed_.notify_one();
}

bool MovieDecoder::IsFinished() const {
  std::unique_lock<std::mutex> hold(lock_);
  const uint32_t elapsed = ElapsedLocked();
  if (count_ != 0 || elapsed < endMs_) {
    return false;
  }
  // Every picture made so far is shown and over: whether another comes is the decoder's to say.
  if (running_ && !ended_) {
    readied_.wait_for(hold, LatePictureWait(), [this] { return ended_ || count_ != 0; });
  }
  return ended_ && count_ == 0;
}

uint32_t MovieDecoder::Dropped() const {
  std::lock_guard<std::mutex> hold(lock_);
  return dropped_;
}

uint32_t MovieDecoder::Queued() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<uint32_t>(count_);
}

MovieDecoder* MovieDecoderOpen(const char* path, uint32_t maxWidth, uint32_t maxHeight) {
  if (path == nullptr || path[0] == '\0') {
    return nullptr;
  }
  // A damaged file is answered by a failed open, not by lines on the console.
  av_log_set_level(AV_LOG_FATAL);
  MovieDecoder* movie = new MovieDecoder;
  if (!movie->Open(path, maxWidth, maxHeight)) {
    delete movie;
    return nullptr;
  }
  movie->Start();
  return movie;
}

void MovieDecoderClose(MovieDecoder* movie) { delete movie; }
uint32_t MovieDecoderWidth(const MovieDecoder* movie) { return movie->width; }
uint32_t MovieDecoderHeight(const MovieDecoder* movie) { return movie->height; }
bool MovieDecoderHasAudio(const MovieDecoder* movie) { return movie->hasAudio; }
void MovieDecoderRun(MovieDecoder* movie, bool run) { movie->Run(run); }
bool MovieDecoderIsRunning(const MovieDecoder* movie) { return movie->IsRunning(); }
bool MovieDecoderIsReady(const MovieDecoder* movie) { return movie->IsReady(); }
bool MovieDecoderWaitReady(const MovieDecoder* movie, uint32_t milliseconds) { return movie->WaitReady(milliseconds); }
bool MovieDecoderTakeFrame(MovieDecoder* movie, MovieFrame* frame) { return movie->TakeFrame(frame); }
void MovieDecoderReleaseFrame(MovieDecoder* movie) { movie->ReleaseFrame(); }
bool MovieDecoderIsFinished(const MovieDecoder* movie) { return movie->IsFinished(); }
uint32_t MovieDecoderDroppedFrames(const MovieDecoder* movie) { return movie->Dropped(); }
uint32_t MovieDecoderQueuedPictures(const MovieDecoder* movie) { return movie->Queued(); }
void MovieDecoderSetPictureDelayForTest(uint32_t milliseconds) { gPictureDelayMs = milliseconds; }
void MovieDecoderSetLatePictureWaitForTest(uint32_t milliseconds) { gLatePictureWaitMs = milliseconds; }

}  // namespace host
