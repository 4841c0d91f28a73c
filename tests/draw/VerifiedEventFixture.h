#pragma once

// A whole event run the way the program runs it, and its files changed one way or another and
// checked again.

#include <functional>
#include <string>
#include <vector>

#include "AuditEventFixture.h"

namespace korvani {

// The texts the files of one event hold, to be changed one way or another and checked again.
struct EventFiles {
    std::vector<std::string> record;  // lines without LF
    bool recordEndsWithLineEnd = true;
    std::string list;
    std::string results;
};

class EventVerifierTest : public AuditEventFixture {
protected:
    // Two tiers; a resume with Yes (a designated winner, a forfeit); one with No and repeats on;
    // a last resume with Yes. Entries are unique but for one duplicate, and one does not convert.
    void RunWholeEvent() {
        std::vector<std::string> entries;
        for (int i = 0; i < 24; ++i) entries.push_back("P" + std::to_string(1000 + i));
        entries.push_back("P1005");
        entries.push_back("VIP\xFF!");
        entries.push_back(Gbk("张三"));
        WriteList(m_dir, entries);
        {
            ProgramRun run(m_dir, ResumeChoice::Continued, false, 5'000);
            m_winners.push_back(run.Draw(2, 17));
            m_winners.push_back(run.Draw(1, 211));
            m_winners.push_back(run.Draw(2, 1'234));
            run.Exit();
        }
        {
            ProgramRun run(m_dir, ResumeChoice::Continued, false, 90'001);
            // The first designated winner becomes the tier's last winner (ordinal 3 of 3).
            run.Model().tiers[0].designated[0] = Gbk("王小明") + "\xFF";
            m_winners.push_back(run.Draw(1, 3));
            m_winners.push_back(run.Draw(1, 77));
            run.Forfeit(m_winners.back().front());
            run.Exit();
        }
        {
            ProgramRun run(m_dir, ResumeChoice::StartedAfresh, true, 777'777);
            m_winners.push_back(run.Draw(2, 5));
            m_winners.push_back(run.Draw(2, 9));
            run.Exit();
        }
        {
            ProgramRun run(m_dir, ResumeChoice::Continued, false, 4'000'000'000u);
            m_winners.push_back(run.Draw(1, 41));
        }
    }

    EventFiles ReadFiles() const {
        EventFiles files;
        files.record = RecordLines(m_dir);
        files.list = ReadWholeFile(ParticipantListPath(m_dir)).value_or("");
        files.results = ReadWholeFile(DrawRecords::ResultsLogPath(m_dir)).value_or("");
        return files;
    }

    // Copies the event's folder with the files changed as given, and checks the copy.
    EventVerdict VerifyChanged(const std::function<void(EventFiles&)>& change, VerifyOptions options = {}) {
        const std::filesystem::path copy = m_root / "changed";
        std::filesystem::remove_all(copy);
        std::filesystem::copy(m_dir, copy, std::filesystem::copy_options::recursive);
        EventFiles files = ReadFiles();
        change(files);
        std::string record;
        for (size_t i = 0; i < files.record.size(); ++i) {
            record += files.record[i];
            if (i + 1 < files.record.size() || files.recordEndsWithLineEnd) record += '\n';
        }
        EXPECT_TRUE(WriteFileAtomic(AuditLog::RecordPath(copy), record));
        EXPECT_TRUE(WriteFileAtomic(ParticipantListPath(copy), files.list));
        EXPECT_TRUE(WriteFileAtomic(DrawRecords::ResultsLogPath(copy), files.results));
        return VerifyEvent(copy, options);
    }

    // 1-based numbers of the record's lines of one type.
    std::vector<size_t> LinesOfType(const std::string& type) const {
        std::vector<size_t> numbers;
        const std::vector<std::string> lines = RecordLines(m_dir);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].starts_with("{\"type\":\"" + type + "\"")) numbers.push_back(i + 1);
        }
        return numbers;
    }

    std::vector<std::vector<std::string>> m_winners;  // per draw, in record order
};

}  // namespace korvani
