// Game services: the local player's sign-in and score reports to leaderboards. Answers arrive
// through completion callbacks on the main thread, at the start of a later frame.
//
// The desktop provider keeps scores in the saved-progress database (table leaderboard_scores:
// board, player, score, time) and signs the local player in when the network is reachable.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ir {

class GameServices {
public:
    virtual ~GameServices() = default;
    // Authenticates the local player; `done(true)` on success.
    virtual void authenticate(std::function<void(bool)> done) = 0;
    virtual bool authenticated() const = 0;
    // Reports `score` to the leaderboard `board`; `done(true)` when it was recorded.
    virtual void reportScore(int64_t score, std::string_view board, std::function<void(bool)> done) = 0;
};

// The process's provider: the local provider unless one was set. Main thread only.
GameServices& gameServices();
void setGameServices(std::shared_ptr<GameServices> services);

struct LeaderboardEntry {
    std::string board, player;
    int64_t score = 0;
    int64_t reportedAt = 0;  // seconds since 1970 (UTC)
};

class LocalGameServices final : public GameServices {
public:
    explicit LocalGameServices(std::string player = {});
    void authenticate(std::function<void(bool)> done) override;
    bool authenticated() const override { return m_signedIn; }
    void reportScore(int64_t score, std::string_view board, std::function<void(bool)> done) override;

    // The player refuses to sign in (tests, and a player who declined on a phone).
    void setRefuseSignIn(bool refuse) { m_refuse = refuse; }
    const std::string& player() const { return m_player; }

private:
    std::string m_player;
    bool m_signedIn = false;
    bool m_refuse = false;
};

// Every stored score, best first within each board (board order by name).
std::vector<LeaderboardEntry> leaderboardEntries();
// One line per score: "<board>\t<player>\t<score>\t<ISO time>".
void printLeaderboard(std::ostream& out);

}  // namespace ir
