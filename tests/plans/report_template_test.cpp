/*
 * Pins the built-in report page down to its exact bytes, with an MD5 to catch what the single
 * checks miss.
 */
#include "common/md5.h"
#include "plans/report_template.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantor;

TEST(ReportTemplate, IsTheBuiltInGbkPage)
{
    const std::string t = LoadReportTemplate();
    EXPECT_EQ(t.size(), 417u);
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 22) << "23 lines";
    // With CR LF even an empty line gives \n\r\n, so two \n together would mean a bare LF.
    EXPECT_EQ(t.find("\n\n"), std::string::npos) << "every break is CR LF";
    EXPECT_TRUE(t.starts_with("<html>\r\n<head>\r\n\r\n<meta http-equiv=\"Content-Type\""));
    EXPECT_TRUE(t.ends_with("</body>\r\n</html>"));
    EXPECT_NE(t.find("<title>TITLE \xB1\xA8\xB1\xED</title>"), std::string::npos); // 报表
    EXPECT_NE(t.find("\r\nLIST\r\n"), std::string::npos);
    EXPECT_EQ(CMd5::HexOf(t.data(), t.size()), "f06405ef1572861e5a8ef95f1ed13fa0");
}
