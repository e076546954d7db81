// The station's setup from the texts of a desktop station window's fields.
#include <gtest/gtest.h>

#include "launch/StationForm.h"

namespace velunor {
namespace {

TEST(StationForm, PortsOneALineWithBlankLinesAndBlanksLeftOut) {
  EXPECT_EQ(StationFormPorts(" /dev/ttyUSB0 \n\n\trfc2217://bench:4001\r\nCOM7\n  \n"),
            (std::vector<std::string>{"/dev/ttyUSB0", "rfc2217://bench:4001", "COM7"}));
  EXPECT_TRUE(StationFormPorts("\n \n").empty());
}

TEST(StationForm, ConfigurationPagesAndParametersAsTheBatchsAnswers) {
  struct Case {
    const char* config;
    std::optional<std::vector<std::string>> pages;
    const char* params;
    std::vector<std::pair<std::string, std::string>> rows;
  };
  const Case kCases[] = {
      {"", std::nullopt, "", {}},
      {"2,1,13,none", std::vector<std::string>{"2", "1", "13", "none"}, "3=120", {{"3", "120"}}},
      {"2,,1,", std::vector<std::string>{"2", "", "1", ""}, "DM22=7  4=-1", {{"DM22", "7"}, {"4", "-1"}}},
      {" 1 , 2 ", std::vector<std::string>{"1", "2"}, "5", {{"5", ""}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.config);
    StationForm form;
    form.ports = "A\nB";
    form.config = c.config;
    form.params = c.params;
    const StationSetup setup = SetupFromForm(form, StationSetup{});
    EXPECT_EQ(setup.ports, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(setup.answers.configPages, c.pages);
    EXPECT_EQ(setup.answers.params, c.rows);
  }
}

TEST(StationForm, ProductionAnswersCountOnlyInProductionAndTheBaseStays) {
  StationForm form;
  form.ports = "A";
  form.operatorName = "Mara";
  form.customer = "Lab 4";
  form.comment = "batch 7";
  form.serials = "2345-2360";
  form.codFile = "/srv/KVR23.COD";
  StationSetup base;
  base.rootFolder = "/srv/bench";
  base.options.repeatExchanges = false;

  StationSetup setup = SetupFromForm(form, base);
  EXPECT_FALSE(setup.options.productionMode);
  EXPECT_EQ(setup.answers.operatorName, "");
  EXPECT_EQ(setup.answers.customer, std::nullopt);
  EXPECT_EQ(setup.serials, "");
  EXPECT_EQ(setup.answers.codFile, "/srv/KVR23.COD");
  EXPECT_EQ(setup.rootFolder, "/srv/bench");
  EXPECT_FALSE(setup.options.repeatExchanges);

  form.production = true;
  setup = SetupFromForm(form, base);
  EXPECT_TRUE(setup.options.productionMode);
  EXPECT_EQ(setup.answers.operatorName, "Mara");
  EXPECT_EQ(setup.answers.customer, "Lab 4");
  EXPECT_EQ(setup.answers.comment, "batch 7");
  EXPECT_EQ(setup.serials, "2345-2360");
}

}  // namespace
}  // namespace velunor
