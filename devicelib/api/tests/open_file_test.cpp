// open_file's failure paths that need a maker of the test's own: objects that are no parser
// base, and makers that throw.
#include <gtest/gtest.h>

#include <stdexcept>

#include "api/c_interface.h"
#include "api/file_types.h"
#include "api/parser_factory.h"
#include "api/tests/support/test_parser.h"
#include "core/parser/tests/support/temp_folder.h"

namespace {

// Answers to the parser interface through a class that is no parser base.
class Impostor : public IRkParser {
public:
    void ParsaFile(ParseResult& result) override { result = {true, {}}; }
    void SetErrorText(const std::string&) override {}
    const std::string& GetErrorText() const override { return text_; }
    const ChannelList& GetChannels() const override { return channels_; }
    const SessionMap& GetSessions() override { return sessions_; }
    const std::string& GetVehicleName() const override { return text_; }
    const std::string& GetTrackName() const override { return text_; }
    const std::string& GetRacerName() const override { return text_; }
    const std::string& GetChampionshipName() const override { return text_; }
    const std::string& GetSessionTypeName() const override { return text_; }
    const std::string& GetNoteText() const override { return text_; }
    const IdentMap& GetSourceIdents() const override { return idents_; }
    const IdentMap& GetSlaveIdents() const override { return idents_; }
    const std::tm& GetDateTime() const override { return date_; }
    const std::u16string& GetFilePath() const override { return path_; }
    IRkGpsTrace* FindGpsSource(const std::string&) const override { return nullptr; }
    void CollectGpsSourceNames(std::set<std::string>&) const override {}
    void CopyTempFiles(std::vector<std::u16string>&) const override {}
    void GetOdometerNames(std::vector<std::u16string>&) const override {}
    void GetOdometerRecords(const std::u16string&, std::vector<OdometerRecord>&) const override {}
    bool GetOdometerSpan(const std::u16string&, uint32_t&, uint32_t&, float&, float&) const override { return false; }
    void GetEvents(std::vector<std::pair<uint64_t, std::u16string>>&) const override {}
    const std::map<std::string, float>* GetSessionFloatValues() const override { return nullptr; }
    int GetFileType() const override { return 9; }
    std::u16string DeviceDescription() const override { return {}; }

    static int destroyed;
    ~Impostor() override { ++destroyed; }

private:
    std::string text_;
    ChannelList channels_;
    SessionMap sessions_;
    IdentMap idents_;
    std::tm date_{};
    std::u16string path_;
};
int Impostor::destroyed = 0;

std::unique_ptr<IRkParser> MakeImpostor(const ParserRequest&) { return std::make_unique<Impostor>(); }
std::unique_ptr<IRkParser> MakeNothing(const ParserRequest&) { throw std::bad_alloc(); }

class OpenFile : public ::testing::Test {
protected:
    void SetUp() override { setenv("TMPDIR", temp_.Path().c_str(), 1); }
    void TearDown() override {
        SetParserMakerForTesting(kFileTypeDrk, nullptr);
        SetParserMakerForTesting(kFileTypeTagged, nullptr);
        unsetenv("TMPDIR");
    }
    ScopedTempFolder temp_;
};

}  // namespace

TEST_F(OpenFile, ObjectThatIsNoParserBaseIsDeletedAndRefused) {
    SetParserMakerForTesting(kFileTypeDrk, &MakeImpostor);
    Impostor::destroyed = 0;
    EXPECT_EQ(open_file(temp_.File("a.drk").c_str()), -3);
    EXPECT_EQ(Impostor::destroyed, 1);
    EXPECT_STREQ(get_last_open_error(), "");
}

TEST_F(OpenFile, MakerThatThrowsIsASetUpFailureAndLeavesNothingOpen) {
    SetParserMakerForTesting(kFileTypeDrk, &MakeNothing);
    const int refused = open_file(temp_.File("b.drk").c_str());
    EXPECT_EQ(refused, -2);
    SetParserMakerForTesting(kFileTypeTagged, &MakeTestParser);
    const std::string path = temp_.File("c.xrk");
    TestScript().Channel("RPM", "rpm").Sample(0, 1).WriteTo(path);
    const int opened = open_file(path.c_str());
    ASSERT_GT(opened, 0);
    // Only the file that opened is in the registry.
    EXPECT_EQ(close_file_i(opened - 1), -1);
    EXPECT_EQ(close_file_i(opened), opened);
}
