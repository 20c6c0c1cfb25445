// The set's face outside its page: the preview card that a shared link shows, the app's icons
// and the manifest that lets a reader install the set, all made from the set's own menu.
#include "screen_output.h"
#include "shltool.h"
#include "web_site.h"

bool WriteCardAndManifest(const WebSite& site, std::string& error) {
    ScreenImage menu;
    if (!MenuScreen(site, menu)) {
        error = "the set's menu cannot be shown, so there is no screen for its preview card";
        return false;
    }
    VgaFont font;
    if (!LoadVgaFont(VgaFontPath(), font, error)) return false;
    const std::string card = ScreenPng(menu, font, WEB_CARD_WIDTH / SCREEN_COLS, error);
    if (card.empty() || !WriteSiteFile(site, WEB_CARD_FILE, card, error)) return false;
    std::string icons;
    for (const WebIcon& icon : WEB_ICON_FILES) {
        const std::string png = ScreenIconPng(menu, font, icon.size, error);
        if (png.empty() || !WriteSiteFile(site, icon.file, png, error)) return false;
        const std::string size = std::to_string(icon.size);
        icons += std::string(icons.empty() ? "" : ",\n") + "    {\"src\": " + JsonString(icon.file) +
                 ", \"sizes\": \"" + size + "x" + size + "\", \"type\": \"image/png\", \"purpose\": \"any\"}";
    }
    const std::string manifest = "{\n  \"name\": " + JsonString(site.name) + ",\n  \"short_name\": " +
                                 JsonString(site.name) + ",\n  \"description\": " + JsonString(site.description) +
                                 ",\n  \"start_url\": \"./\",\n  \"scope\": \"./\",\n  \"display\": \"standalone\",\n"
                                 "  \"background_color\": \"#000000\",\n  \"theme_color\": " +
                                 JsonString(site.themeColour) + ",\n  \"icons\": [\n" + icons + "\n  ]\n}\n";
    return WriteSiteFile(site, WEB_MANIFEST_FILE, manifest, error);
}
