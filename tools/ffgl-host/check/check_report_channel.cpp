// A CheckReport's lines as a worker sends them and as the checker takes them back
// (worker_channel.h).
#include <cstdio>
#include <cstdlib>

#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/report_text.h"
#include "tools/isolation/worker_channel.h"

namespace ffgl_host {

void CheckReport::sendFinding(Outcome outcome, const std::string& text, const std::string& detail, Print print) const {
  // A finding travels as five fields in the order receive expects: the tag, the outcome as its
  // enum number, the print flag as "1" or "0", the text, and the detail. Section and tier are not
  // sent, so the checker stamps its own current ones.
  send_(channelLine(
      {"finding", std::to_string(static_cast<int>(outcome)), print == Print::Yes ? "1" : "0", text, detail}));
}

void CheckReport::note(const std::string& line) {
  if (send_) {
    send_(channelLine({"note", line}));
    return;
  }
  std::printf("%s\n", reportLine(line).c_str());
  std::fflush(stdout);
}

bool CheckReport::receive(const std::vector<std::string>& fields) {
  if (fields.size() == 5 && fields[0] == "finding") {
    const int outcome = std::atoi(fields[1].c_str());
    // Outcomes outside Pass to Failure are refused. atoi turns non-numeric text into 0, so such a
    // field reads as Pass.
    if (outcome < 0 || outcome > static_cast<int>(Outcome::Failure)) return false;
    // This goes through add, so in the checker the finding is printed (when flagged), kept, and
    // filed under the checker's current section.
    add(static_cast<Outcome>(outcome), fields[3], fields[4], fields[2] == "1" ? Print::Yes : Print::No);
    return true;
  }
  if (fields.size() == 2 && fields[0] == "note") {
    note(fields[1]);
    return true;
  }
  return false;
}

}  // namespace ffgl_host
