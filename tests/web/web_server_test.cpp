// The web server over real HTTP on loopback: the page, the API, and every bad request a
// browser or an attacker may send.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#include "history/history_store.hpp"
#include "link/sensor_rows.hpp"
#include "support/file_bytes.hpp"
#include "support/history_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "web/http_client.hpp"
#include "web/listen_socket.hpp"
#include "web/live_snapshot.hpp"
#include "web/web_routes.hpp"
#include "web/web_server.hpp"

namespace helvanta {
namespace {

using testing::FullRow;
using testing::Get;
using testing::MinuteAt;
using testing::SendRaw;
using testing::TempFolder;
using testing::WriteBytes;

class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder.File("dygraphs"));
    WriteBytes(folder.File("dygraphs/dygraph.min.js"), "var Dygraph;");
    WriteBytes(folder.File("secret.txt"), "secret");
    THistoryStore store;
    std::vector<THistoryRow> rows{FullRow(MinuteAt(2026, 3, 2, 10, 0), 150), FullRow(MinuteAt(2026, 3, 2, 10, 1), 275),
                                  FullRow(MinuteAt(2026, 4, 9, 12, 0), 1000)};
    rows[1].hundredths[2].reset();
    ASSERT_EQ(store.Write(folder.File("h.sqlite"), rows).fault, THistoryFault::kNone);
    TLiveParts parts;
    parts.fields[2] = "true";
    slot.Publish({parts, folder.File("h.sqlite")});
  }

  void StartServer(const std::string& user = "", const std::string& password = "", TWebServer::TLimits limits = {}) {
    routes = std::make_unique<TWebRoutes>(slot, user, password, folder.File("dygraphs/"));
    server = std::make_unique<TWebServer>(*routes, limits);
    ASSERT_EQ(server->Start({"127.0.0.1", 0}), "");
    port = server->Port();
  }

  TempFolder folder;
  TSnapshotSlot slot;
  std::unique_ptr<TWebRoutes> routes;
  std::unique_ptr<TWebServer> server;
  int port = 0;
};

TEST_F(WebServerTest, AnswersThePageAndTheApiAndRefusesEverythingElse) {
  StartServer();
  const std::string close = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  struct Case {
    std::string request;  // a target for GET, or a whole raw request
    int status;
    std::string inBody;
  };
  const std::vector<Case> cases{
      {"/", 200, "<script src=\"/app.js\""},
      {"/app.js", 200, "/api/live"},
      {"/style.css", 200, "body"},
      {"/dygraphs/dygraph.min.js", 200, "var Dygraph;"},
      {"/api/live", 200, "\"connected\":true"},
      {"/api/day?date=2026-03-02", 200, "\"rows\":[[600,2,5,1.5,0],[601,null,5,2.75,0]]"},
      {"/api/day?date=2026-03-03", 200, "\"rows\":[]"},
      {"/api/day?date=2026-03-02&since=600", 200, "\"rows\":[[601,null,5,2.75,0]]"},
      {"/api/day?date=2026-03-02&since=-5", 200, "\"rows\":[[600,"},
      {"/api/day?date=2026-03-02&since=6x", 400, "since"},
      {"/api/live?" + std::string(500, '&'), 400, "query arguments"},
      {"/api/live?" +
           [] {
             std::string a;
             for (int i = 0; i < 250; ++i) a += "a=1&";
             return a;
           }(),
       400, "query arguments"},
      {"/api/energy?month=2026-03", 200, "\"days\":[[2,2.75]]"},
      {"/api/energy?year=2026", 200, "\"months\":[[3,2.75],[4,10.00]]"},
      {"/api/day?date=2026-02-30", 400, "YYYY-MM-DD"},
      {"/api/day?date=../../etc/passwd", 400, "YYYY-MM-DD"},
      {"/api/day", 400, "YYYY-MM-DD"},
      {"/api/energy?month=2026-13", 400, "YYYY-MM"},
      {"/api/energy?year=26", 400, "YYYY"},
      {"/api/energy?year=2026&month=2026-03", 400, "either"},
      {"/api/../Helvanta.ini", 404, ""},
      {"/Helvanta.ini", 404, ""},
      {"/dygraphs/../secret.txt", 404, ""},
      {"/dygraphs/%2e%2e/secret.txt", 404, ""},
      {"/api/nothing", 404, "no such API"},
      {"/api/day?date=" + std::string(10'000, '1'), 414, ""},
      {"POST /api/live" + close + "Content-Length: 3\r\n\r\nx=1", 405, ""},
      {"PUT /index.html" + close + "Content-Length: 3\r\n\r\nabc", 405, ""},
      {"DELETE /" + close + "\r\n", 405, ""},
      {"GET /api/live" + close + "X-Big: " + std::string(100'000, 'a') + "\r\n\r\n", 431, ""},
      {"GET /api/live HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200, "connected"},
  };
  for (const Case& c : cases) {
    const testing::THttpAnswer answer = c.request.starts_with("/") ? Get(port, c.request) : SendRaw(port, c.request);
    EXPECT_EQ(answer.status, c.status) << c.request.substr(0, 80);
    EXPECT_NE(answer.body.find(c.inBody), std::string::npos) << c.request.substr(0, 80) << " gave " << answer.body;
    EXPECT_EQ(answer.body.find("secret"), std::string::npos) << c.request.substr(0, 80);
  }
  const testing::THttpAnswer head = SendRaw(port, "HEAD /api/live" + close + "\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_NE(SendRaw(port, "POST /" + close + "\r\n").head.find("Allow: GET, HEAD"), std::string::npos);
  EXPECT_NE(Get(port, "/").head.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
  // The page's files carry a tag of their content; a browser that holds it gets a 304.
  const std::string fileHead = Get(port, "/app.js").head;
  const std::size_t at = fileHead.find("ETag: \"");
  ASSERT_NE(at, std::string::npos) << fileHead;
  const std::string tag = fileHead.substr(at + 6, fileHead.find('\r', at) - at - 6);
  const std::vector<std::pair<std::string, int>> tags{
      {tag, 304}, {"W/" + tag + ", \"x\"", 304}, {"*", 304}, {"\"x\"", 200}};
  for (const auto& [held, status] : tags) {
    const testing::THttpAnswer answer = Get(port, "/app.js", "If-None-Match: " + held + "\r\n");
    EXPECT_EQ(answer.status, status) << held;
    EXPECT_EQ(answer.body.empty(), status == 304) << held;
  }
  EXPECT_EQ(Get(port, "/", "If-None-Match: " + tag + "\r\n").status, 200) << "each file has its own tag";
}

TEST_F(WebServerTest, StreamsTheLiveValuesAndSendsFilesCompressed) {
  StartServer();
  TLiveParts parts;
  parts.fields[0] = "\"12:00:00\"";
  parts.values = {"1", "2"};
  slot.Publish({parts, folder.File("h.sqlite")});
  const int fd = testing::ConnectSilently(port);
  const std::string request = "GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string stream;
  const auto readUntil = [&](const std::string& text) {
    char buffer[4096];
    while (stream.find(text) == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5'000) <= 0) return false;
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      stream.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  };
  EXPECT_TRUE(readUntil("event: live\ndata: " + LiveJson(parts) + "\n\n")) << stream;
  // Only the time and the second value changed: only they are sent.
  parts.fields[0] = "\"12:00:01\"";
  parts.values[1] = "3";
  slot.Publish({parts, folder.File("h.sqlite")});
  const std::string key = SensorRows()[1].key;
  EXPECT_TRUE(readUntil("data: {\"time\":\"12:00:01\",\"values\":{\"" + key + "\":3}}\n\n")) << stream;
  server->Stop();  // ends the stream rather than waiting for it
  EXPECT_FALSE(readUntil("never"));
  close(fd);

  StartServer();
  const std::string page = Get(port, "/app.js").body;
  const std::vector<std::pair<std::string, bool>> codings{
      {"gzip", true}, {"deflate, GZIP;q=0.5", true}, {"gzip;q=0", false}, {"br", false}, {"", false}};
  for (const auto& [accepted, compressed] : codings) {
    const testing::THttpAnswer answer = Get(port, "/app.js", "Accept-Encoding: " + accepted + "\r\n");
    EXPECT_EQ(answer.head.find("Content-Encoding: gzip") != std::string::npos, compressed) << accepted;
    EXPECT_EQ(answer.body.starts_with("\x1f\x8b"), compressed) << accepted;
    EXPECT_EQ(answer.body.size() < page.size(), compressed) << accepted;
  }
}

TEST_F(WebServerTest, AsksForTheUserAndPasswordWhenTheyAreSet) {
  StartServer("solar", "p4ss:word");
  // "solar:p4ss:word" and variants, base64.
  const std::vector<std::pair<std::string, int>> cases{
      {"", 401},
      {"Authorization: Basic c29sYXI6cDRzczp3b3Jk\r\n", 200},
      {"Authorization: basic c29sYXI6cDRzczp3b3Jk\r\n", 200},
      {"Authorization: Basic c29sYXI6cDRzczp3b3JL\r\n", 401},  // last letter K
      {"Authorization: Basic c29sYXI6cDRzczp3b3Jk\r\nX: y\r\n", 200},
      {"Authorization: Basic c29sYXI6cDRzczp3b3JkZA==\r\n", 401},  // a byte more
      {"Authorization: Basic c29sYXI6\r\n", 401},                  // "solar:"
      {"Authorization: Basic !!!!\r\n", 401},
      {"Authorization: Bearer c29sYXI6cDRzczp3b3Jk\r\n", 401},
  };
  for (const auto& [header, status] : cases) {
    const testing::THttpAnswer answer = Get(port, "/api/live", header);
    EXPECT_EQ(answer.status, status) << header;
    if (status == 401) {
      EXPECT_NE(answer.head.find("WWW-Authenticate: Basic realm=\"Helvanta\""), std::string::npos);
    }
  }
  EXPECT_EQ(Get(port, "/").status, 401);
}

TEST_F(WebServerTest, NoAddressHoldsThePageFromAnother) {
  StartServer("", "", {.connections = 64, .connectionsPerAddress = 16, .idleSeconds = 1});
  const std::string live = "GET /api/live HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  // 200 requests at once from one address: each is answered or turned away, none hangs.
  std::vector<std::future<int>> answers;
  for (int i = 0; i < 200; ++i) {
    answers.push_back(std::async(std::launch::async, [&] { return SendRaw(port, live, 3'000).status; }));
  }
  int answered = 0;
  for (auto& answer : answers) {
    const int status = answer.get();
    EXPECT_TRUE(status == 200 || status == 0) << status;
    answered += status == 200 ? 1 : 0;
  }
  EXPECT_GE(answered, 16);
  // A slow client holds all its address may: another address is answered at once.
  std::vector<int> slow;
  for (int i = 0; i < 300; ++i) slow.push_back(testing::ConnectSilently(port));
  for (const int fd : slow) {
    if (fd >= 0) send(fd, "GET /api/live HTTP/1.1\r\nX-Slow: ", 32, MSG_NOSIGNAL);
  }
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(SendRaw(port, live, 5'000, "127.0.0.2").status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
  EXPECT_EQ(SendRaw(port, live).status, 0) << "its own address has no connection left";
  // Connections that stop sending are dropped after the idle time, and their address is
  // served again.
  const auto later = std::chrono::steady_clock::now();
  int again = 0;
  while (again != 200 && std::chrono::steady_clock::now() - later < std::chrono::seconds(8))
    again = SendRaw(port, live).status;
  EXPECT_EQ(again, 200);
  for (const int fd : slow) {
    if (fd >= 0) close(fd);
  }
}

TEST_F(WebServerTest, WrongLoginsFromOneAddressAreSlowedAndReported) {
  StartServer("solar", "secret");
  const std::string wrong = "Authorization: Basic c29sYXI6d3Jvbmc=\r\n";  // solar:wrong
  const std::string right = "Authorization: Basic c29sYXI6c2VjcmV0\r\n";  // solar:secret
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Get(port, "/api/live", wrong).status, 401);
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(Get(port, "/api/live", wrong).status, 401);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250)) << "the fourth is held back";
  // The right user at another address is not slowed by it.
  begin = std::chrono::steady_clock::now();
  EXPECT_EQ(
      SendRaw(port, "GET /api/live HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + right + "\r\n", 5'000, "127.0.0.2")
          .status,
      200);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));
  EXPECT_EQ(routes->TakeLoginReport(), "127.0.0.1: 4");
  EXPECT_EQ(routes->TakeLoginReport(), "") << "at most once an hour";
}

TEST_F(WebServerTest, SaysWhyItCannotListen) {
  const TListenSocket taken = OpenListenSocket({"127.0.0.1", 0});
  ASSERT_GE(taken.handle, 0);
  routes = std::make_unique<TWebRoutes>(slot, "", "");
  TWebServer second(*routes);
  EXPECT_EQ(second.Start({"127.0.0.1", taken.port}), "Address already in use");
  EXPECT_FALSE(second.Running());
  EXPECT_NE(second.Start({"[::1", 1}), "");
  CloseListenSocket(taken.handle);
  EXPECT_EQ(second.Start({"127.0.0.1", taken.port}), "");
  EXPECT_EQ(second.Port(), taken.port);
}

}  // namespace
}  // namespace helvanta
