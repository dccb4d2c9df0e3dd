# The message centre's pages go to webdlg/ of the installation: the detail
# templates and the no-news pages (webdlg/images/ is drawn by the image generator).
trader_copy_tree(res_webdlg ${CMAKE_CURRENT_LIST_DIR} webdlg EXCLUDE "\\.cmake$")
