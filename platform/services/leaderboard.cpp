// The local leaderboard provider; see leaderboard.h.
#include "platform/services/leaderboard.h"

#include <cstdlib>

#include "platform/log/log.h"
#include "platform/services/main_thread.h"
#include "platform/services/network.h"
#include "platform/services/notifications.h"
#include "platform/services/service_db.h"

namespace ir {

namespace {
// Stores score reports in the services' database and answers requests through callbacks queued for
// the main thread. One process-wide slot holds the provider, filled with the local one on first
// use. A score is stored only after a successful sign-in, so authenticate has to come before
// reportScore, while the listing reads the table directly, whichever provider is set.
std::shared_ptr<GameServices>& slot() {
    static std::shared_ptr<GameServices> s;
    return s;
}

std::string defaultPlayer() {
    const char* user = std::getenv("USER");
    return user && *user ? std::string(user) : std::string("LocalPlayer");
}

// A null callback posts nothing. The result is captured by value, so a later change of sign-in
// state does not alter an answer already queued.
void answerLater(std::function<void(bool)> done, bool ok) {
    if (done) postToMainThread([done = std::move(done), ok] { done(ok); });
}
}  // namespace

GameServices& gameServices() {
    auto& s = slot();
    if (!s) s = std::make_shared<LocalGameServices>();
    return *s;
}

// Null empties the slot, and the next gameServices() call then builds a new local provider that
// starts signed out.
void setGameServices(std::shared_ptr<GameServices> services) { slot() = std::move(services); }

LocalGameServices::LocalGameServices(std::string player)
    : m_player(player.empty() ? defaultPlayer() : std::move(player)) {}

// The local player signs in whenever the network is reachable and they did not refuse.
void LocalGameServices::authenticate(std::function<void(bool)> done) {
    m_signedIn = !m_refuse && internetReachable();
    answerLater(std::move(done), m_signedIn);
}

void LocalGameServices::reportScore(int64_t score, std::string_view board, std::function<void(bool)> done) {
    // Without a sign-in or a board name the insert is skipped and the caller still hears false.
    bool ok = m_signedIn && !board.empty() &&
              svcdb::exec("INSERT INTO leaderboard_scores(board, player, score, reported_at) "
                          "VALUES(?, ?, ?, ?)",
                          {std::string(board), m_player, score, wallClockSeconds()});
    answerLater(std::move(done), ok);
}

std::vector<LeaderboardEntry> leaderboardEntries() {
    std::vector<LeaderboardEntry> out;
    for (auto& row : svcdb::query("SELECT board, player, score, reported_at FROM leaderboard_scores "
                                  "ORDER BY board, score DESC, reported_at, rowid")) {
        out.push_back({svcdb::asText(row[0]), svcdb::asText(row[1]), svcdb::asInt(row[2]),
                       svcdb::asInt(row[3])});
    }
    return out;
}

void printLeaderboard(std::ostream& out) {
    auto entries = leaderboardEntries();
    if (entries.empty()) out << "(no scores)\n";
    for (auto& e : entries)
        out << e.board << '\t' << e.player << '\t' << e.score << '\t' << isoTime(e.reportedAt) << '\n';
}

}  // namespace ir
