// What shltool web writes beside the page so that the set behaves as part of the web: each
// document as plain HTML, the sitemap, the preview card and icons, the app manifest and the
// offline cache's worker. web.cpp calls these once the page and the set's files are in place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "document_view.h"

/// One document that the menu opens, as the page addresses it.
struct WebDocument {
    std::string file;     ///< the set's file name as the shell finds it (QUICK.SHL)
    std::string address;  ///< the lower-case stem: "quick" in index.html#quick/2
    std::string menuKey;  ///< the menu's key that opens it
    std::string heading;  ///< its first centred line, or its file name when it has none
    int pages = 0;        ///< how many pages the shell shows of it
};

struct PublishDir;

/// Where and what is published.
struct WebSite {
    std::filesystem::path set;  ///< the set's folder
    std::filesystem::path out;  ///< the folder being written (the publication's new folder)
    PublishDir* publication = nullptr;  ///< what writes into out
    std::string url;            ///< where the folder will live, ending in '/'; empty when not given
    std::string name;           ///< the set's name: the menu's first centred line, else NAME.SHL
    std::string description;    ///< the first lines of the first document
    bool card = false;          ///< the card, icons and manifest are written (the VGA font was there)
    std::string themeColour;    ///< the background's colour at its top left, as #RRGGBB
    std::vector<WebDocument> documents;
};

/// Writes relative (a path in site.out, replacing a file there) holding bytes, readable by all
/// as the rest of the publication. False with the reason in error.
bool WriteSiteFile(const WebSite& site, const std::string& relative, const std::string& bytes, std::string& error);

/// Makes the folder relative in site.out.
bool MakeSiteFolder(const WebSite& site, const std::string& relative, std::string& error);

/// The folder of the documents' HTML pages, relative to the page.
inline constexpr char WEB_DOCUMENTS_FOLDER[] = "documents";

/// The preview card: the menu as VGA text mode shows it.
inline constexpr char WEB_CARD_FILE[] = "card.png";
inline constexpr int WEB_CARD_WIDTH = 720, WEB_CARD_HEIGHT = 400;
/// The app's icons, square, in the sizes that browsers ask of an installable page.
struct WebIcon {
    const char* file;
    int size;
};
inline constexpr WebIcon WEB_ICON_FILES[] = {{"icon-192.png", 192}, {"icon-512.png", 512}};
inline constexpr char WEB_MANIFEST_FILE[] = "manifest.webmanifest";
inline constexpr char WEB_SITEMAP_FILE[] = "sitemap.xml";
/// The id of the script element of index.html that tells the page the set's name and
/// documents (address.js reads it).
inline constexpr char WEB_DOCUMENTS_DATA[] = "textshell-documents";

/// relative as the page names it: the absolute address under site.url when that is given.
std::string SiteAddress(const WebSite& site, const std::string& relative);


/// Reads the set's name (unless site has one: else the menu's first centred line, NAME.SHL, the
/// folder's name), description and documents into site. False with error when the set
/// cannot be shown (a document the shell stops on: check has said so already).
bool ReadWebSite(WebSite& site, std::string& error);

/// The menu's screen as the shell shows it, waiting for a choice; false when the set has no
/// menu that the shell shows.
bool MenuScreen(const WebSite& site, ScreenImage& screen);

/// Writes documents/NAME.html for each document, and sitemap.xml when site.url is given.
bool WriteDocumentPages(const WebSite& site, std::string& error);

/// Writes card.png (the menu as the shell shows it), the icons and manifest.webmanifest. False
/// with error when they cannot be made (no menu, no VGA font, no libpng).
bool WriteCardAndManifest(const WebSite& site, std::string& error);

/// Rewrites out/index.html for the set: its title, description, preview card, manifest, the
/// documents (for the page's addresses and titles) and links to their HTML pages.
bool WriteIndexHead(const WebSite& site, std::string& error);

/// The offline cache's worker, a file of the page that WriteOfflineWorker stamps.
inline constexpr char WEB_OFFLINE_WORKER[] = "sw.js";
/// The folder of the DOS emulator, which the worker keeps only once a DOS program has run.
inline constexpr char WEB_EMULATOR_FOLDER[] = "emulators";

/// Stamps out/sw.js with the publication: the cache's name (a hash of every published file's
/// name and bytes) and the files to keep for reading offline. Called last, once all is written.
bool WriteOfflineWorker(const WebSite& site, std::string& error);
