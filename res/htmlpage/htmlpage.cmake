# The local HTML pages go to htmlpage/ of the installation, where the page
# control loads them.
trader_copy_tree(res_htmlpage ${CMAKE_CURRENT_LIST_DIR} htmlpage EXCLUDE "\\.cmake$")
