/*
 * Plays background music through one player per distinct file and steers it with a small state
 * machine. Loading the music list fills the entry table and opens the players. A play request
 * either starts a track at once or begins a fade-out and queues the name. Each active update moves
 * the fade level, brings the player in line with the manager's state and, when a track or fade-out
 * ends, starts the queued name or else the current one again. Fade level and stored music volume
 * meet in applyVolume, which has to run after a change to either.
 */
#include "MusicManager.h"

#include "AudioBackend.h"
#include "Files.h"
#include "Logger.h"
#include "SoundManager.h"
#include "TextCodec.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velkor {

// ---- player --------------------------------------------------------------

MusicPlayer::MusicPlayer() = default;

MusicPlayer::~MusicPlayer() { close(); }

HRESULT MusicPlayer::open(const std::wstring& file) {
    close();
    // A plain file of the working folder, found with the file layer's
    // separator and letter-case rules; never an archive entry.
    const std::string path = resolveOnDisk(L"", file);
    stream_ = platform::audioFactory().createMusic();
    if (path.empty() || !stream_ || !stream_->open(path)) {
        stream_.reset();
        return static_cast<HRESULT>(0x80004005L);
    }
    // Reached only on success: after a failure fileName stays empty and state stays Closed, as
    // close left them.
    fileName = file;
    state = Stopped;
    return 0;
}

HRESULT MusicPlayer::close() {
    if (stream_) stream_->close();
    stream_.reset();
    fileName.clear();
    state = Closed;
    return 0;
}

// Of the functions here, open alone takes state out of Closed, and by then stream_ is set. The
// state checks in this and the next methods therefore also guard against a null stream.
HRESULT MusicPlayer::play() {
    if (state != Stopped && state != Paused) return kNotStoppedOrPaused;
    if (!stream_->play()) return static_cast<HRESULT>(0x80004005L);
    state = Playing;
    return 0;
}

HRESULT MusicPlayer::pause() {
    if (state != Playing && state != Stopped) return kNotPlayingOrStopped;
    stream_->pause();
    state = Paused;
    return 0;
}

HRESULT MusicPlayer::stop() {
    if (state != Playing && state != Paused) return kNotPlayingOrPaused;
    stream_->stop();
    state = Stopped;
    return 0;
}

HRESULT MusicPlayer::rewind() {
    if (state == Closed) return kClosed;
    // The result is ignored: a player already stopped returns an error code here and is rewound
    // all the same.
    stop();
    stream_->rewind();
    return 0;
}

HRESULT MusicPlayer::setVolume(long centibels) {
    if (state == Closed) return kNoVolume;
    stream_->setVolume(std::clamp(centibels, -10000L, 0L));
    return 0;
}

bool MusicPlayer::hasEnded() { return state == Playing && stream_->hasEnded(); }

// ---- manager -------------------------------------------------------------

MusicManager& MusicManager::instance() {
    static MusicManager manager;
    return manager;
}

MusicManager::MusicManager() : random([] { return static_cast<unsigned>(std::rand()); }) {}

MusicManager::~MusicManager() { clear(); }

void MusicManager::clear() {
    for (auto& entry : playersByFile_) {
        entry.second->stop();
        entry.second->close();
    }
    playersByFile_.clear();
    entries_.clear();
    entriesByName_.clear();
    currentName_.clear();
    current_ = nullptr;
    state_ = Stopped;
    requested_ = RequestPlay;
    queuedName_.clear();
    fadeLevel_ = 0.0;
    appActive_ = true;
}

void MusicManager::loadMusicList(const XMLNode& root) {
    for (const XMLNode* child : root.children) {
        if (child->name != L"MUSIC") continue;
        const XMLAttribute* name = child->findAttribute(L"NAME");
        const XMLAttribute* file = child->findAttribute(L"FILENAME");
        if (!name || !file) {
            logWarning(L"sounds.snd: MUSIC ohne NAME oder FILENAME übersprungen");
            continue;
        }
        entriesByName_[name->value].push_back(entries_.size());
        entries_.push_back({name->value, file->value});
        // Names that share a file share its player. One that fails to open is stored too, in state
        // Closed, so the file is not tried again and startTrack refuses it.
        if (!playersByFile_.count(file->value)) {
            auto player = std::make_unique<MusicPlayer>();
            if (player->open(file->value) != 0) logWarning(L"Musik nicht abspielbar: " + file->value);
            playersByFile_.emplace(file->value, std::move(player));
        }
    }
}

MusicPlayer* MusicManager::playerFor(const std::wstring& file) const {
    auto found = playersByFile_.find(file);
    return found == playersByFile_.end() ? nullptr : found->second.get();
}

void MusicManager::applyVolume() {
    if (!current_) return;
    // The music volume may come from a damaged file: clamped before use.
    double music = SoundManager::instance().getMusicVolume();
    // std::clamp lets NaN through, and converting NaN to long below would be undefined.
    music = std::isnan(music) ? 0.0 : std::clamp(music, 0.0, 1.0);
    const double floor = std::ldexp(1.0, -10);
    // The floor of 1/1024 keeps log2 away from zero: silence gives -10000 and full level 0. With
    // fade 0.5 and music 1.0 the level is about 0.5005, which yields -998 after truncation.
    const double level = fadeLevel_ * music * (1.0 - floor) + floor;
    current_->setVolume(static_cast<long>(std::trunc(std::clamp(1000.0 * std::log2(level), -10000.0, 0.0))));
}

bool MusicManager::startTrack(const std::wstring& name) {
    auto found = entriesByName_.find(name);
    if (found == entriesByName_.end() || found->second.empty()) return false;
    const std::vector<size_t>& indices = found->second;
    const size_t pick = indices.size() >= 2 ? random() % indices.size() : 0;
    if (current_) current_->stop();
    MusicPlayer* player = playerFor(entries_[indices[pick]].fileName);
    if (!player) return false;
    current_ = player;
    if (player->state == MusicPlayer::Closed) return false;
    player->rewind();
    player->play();
    currentName_ = name;
    return true;
}

void MusicManager::playTrack(const std::wstring& name, bool restart) {
    requested_ = RequestPlay;
    switch (state_) {
    case Stopped:
    case Paused:
        // The first applyVolume silences the player current so far. startTrack may switch
        // current_, so the second sets the level on the new one. If the start fails, state_ keeps
        // its value.
        fadeLevel_ = 0.0;
        applyVolume();
        if (startTrack(name)) {
            state_ = FadingIn;
            applyVolume();
        }
        break;
    case FadingIn:
    case Playing:
        // A request for the track already running changes nothing unless restart is set. Otherwise
        // the old track fades out first and update starts the queued name.
        if (name == currentName_ && !restart) break;
        state_ = FadingOut;
        queuedName_ = name;
        break;
    case FadingOut: queuedName_ = name; break;
    default: break;
    }
}

void MusicManager::pause() {
    if (state_ == Stopped) return;
    requested_ = RequestPause;
    if (state_ == FadingIn || state_ == FadingOut || state_ == Playing) {
        state_ = Paused;
        if (current_ && current_->state != MusicPlayer::Closed && current_->state != MusicPlayer::Paused)
            current_->pause();
    }
}

void MusicManager::setMusicVolume(double volume) {
    SoundManager::instance().setMusicVolume(volume);
    applyVolume();
}

void MusicManager::resume() {
    if (current_ && current_->state != MusicPlayer::Closed && current_->state != MusicPlayer::Playing)
        current_->play();
}

void MusicManager::update(double realStep) {
    if (!appActive_) {
        // state_ and the fade level stay as they are, so the next active update carries on from
        // the same point.
        if (current_ && current_->state == MusicPlayer::Playing) current_->pause();
        return;
    }
    bool fadeOutEnded = false;
    switch (state_) {
    case Stopped:
        if (current_ && (current_->state == MusicPlayer::Paused || current_->state == MusicPlayer::Playing)) {
            current_->stop();
            current_->rewind();
        }
        break;
    case Paused:
        if (current_ && current_->state != MusicPlayer::Closed && current_->state != MusicPlayer::Paused)
            current_->pause();
        break;
    case FadingIn:
        resume();
        fadeLevel_ += fadeSpeed_ * realStep;
        if (fadeLevel_ >= 1.0) {
            fadeLevel_ = 1.0;
            state_ = Playing;
        }
        applyVolume();
        break;
    case FadingOut:
        resume();
        fadeLevel_ -= fadeSpeed_ * realStep;
        // Zero itself does not end the fade: from 1.0 in steps of 0.25 the fourth update reaches
        // 0.0 and the fifth ends it.
        if (fadeLevel_ < 0.0) {
            fadeLevel_ = 0.0;
            state_ = Stopped;
            fadeOutEnded = true;
        }
        applyVolume();
        break;
    case Playing: resume(); break;
    default: break;
    }
    if (state_ == FadingIn || state_ == FadingOut || state_ == Playing || fadeOutEnded) {
        // resume has just run, so a player still Stopped here is one whose play call failed; it
        // counts as ended.
        const bool ended = current_ && current_->state != MusicPlayer::Closed &&
                           (current_->hasEnded() || current_->state == MusicPlayer::Stopped);
        if (ended || fadeOutEnded) {
            // Has to come before playTrack, which in a fading or playing state would just queue
            // the name.
            state_ = Stopped;
            if (requested_ == RequestPlay) {
                if (!queuedName_.empty()) {
                    const std::wstring next = queuedName_;
                    playTrack(next, true);
                    // Cleared even if the start failed, so a later track end repeats the current
                    // name.
                    queuedName_.clear();
                } else {
                    const std::wstring again = currentName_;
                    playTrack(again, true);
                }
            }
        }
    }
}

} // namespace Velkor
