#include "shell/main_config.h"

#include "core/section_file.h"
#include "core/text_utils.h"

namespace vantor {

std::string MainConfig::text(const SettingKey<std::string>& key) const
{
    CSectionFile file;
    (void)file.Load(m_path); // no main.htm yet: every key takes its default
    return file.Get(key);
}

std::string MainConfig::text(const SiteAddressKey& key) const
{
    CSectionFile file;
    (void)file.Load(m_path); // no main.htm yet: the site's own address
    std::string value = file.GetValue(key.marker);
    return value.empty() ? m_settings.*key.site + std::string(key.path) : value;
}

int MainConfig::width(const SettingKey<int>& key) const
{
    CSectionFile file;
    (void)file.Load(m_path); // no main.htm yet: every width takes its default
    const int n = AtoiLike(file.GetValue(key.marker));
    return n < 1 ? key.defaultValue : n;
}

int MainConfig::width(const ColumnWidthKey& key) const
{
    CSectionFile file;
    (void)file.Load(m_path); // no main.htm yet: every width takes its default
    const int n = AtoiLike(file.GetValue(key.marker));
    return n < 0 ? key.defaultValue : n;
}

std::vector<std::string> MainConfig::lines(const SettingList& list) const
{
    CSectionFile file;
    (void)file.Load(m_path); // no main.htm yet: the list is empty
    return file.GetLines(list);
}

std::string MainConfig::AddressPrompt() const { return text(main_htm::AddressPrompt); }
std::string MainConfig::MainPageFirstAddress() const { return text(main_htm::MainPageFirstAddress); }
std::string MainConfig::MainPageAddress() const { return text(main_htm::MainPageAddress); }
int MainConfig::HomePanelBrowserWidth() const { return width(main_htm::HomePanelBrowserWidth); }
int MainConfig::HomeButtonWidth() const { return width(main_htm::HomeButtonWidth); }
int MainConfig::HomeButtonHeight() const { return width(main_htm::HomeButtonHeight); }
std::vector<std::string> MainConfig::ListedPageLines() const { return lines(main_htm::ListedPages); }

std::string MainConfig::DefaultPageAddress() const
{
    return ReplaceAll(text(main_htm::DefaultPageAddress), "LOCAL_EXE_PATH", m_folder.Root().DisplayGbk());
}

int MainConfig::PlanEditorBrowserWidth() const { return width(main_htm::PlanEditorBrowserWidth); }
std::string MainConfig::PlanEditorAddress() const { return text(main_htm::PlanEditorAddress); }
std::string MainConfig::OnlineGamesAddress() const { return text(main_htm::OnlineGamesAddress); }
std::string MainConfig::DirectoryAddress() const { return text(main_htm::DirectoryAddress); }
std::string MainConfig::FavouritesAddress() const { return text(main_htm::FavouritesAddress); }
int MainConfig::FavouritesBrowserWidth() const { return width(main_htm::FavouritesBrowserWidth); }
std::string MainConfig::FavouritesTitle() const { return text(main_htm::FavouritesTitle); }
std::string MainConfig::ShoppingAddress() const { return text(main_htm::ShoppingAddress); }
std::string MainConfig::PicturesAddress() const { return text(main_htm::PicturesAddress); }
std::string MainConfig::SuggestionAddress() const { return text(main_htm::SuggestionAddress); }

std::string MainConfig::CategoryPageTemplate() const { return text(main_htm::CategoryPageTemplate); }
int MainConfig::CategoryPageWidth() const { return width(main_htm::CategoryPageWidth); }
std::string MainConfig::SearchPageTemplate() const { return text(main_htm::SearchPageTemplate); }
int MainConfig::SearchPageWidth() const { return width(main_htm::SearchPageWidth); }
std::vector<std::string> MainConfig::HomeItemLines() const { return lines(main_htm::HomeItems); }
std::string MainConfig::CleanerPageAddress() const { return text(main_htm::CleanerPageAddress); }
std::string MainConfig::PlayPageTemplate() const { return text(main_htm::PlayPageTemplate); }
std::vector<std::string> MainConfig::ReadmeReplacements() const { return lines(main_htm::ReadmeReplacements); }

} // namespace vantor
