# Makes the manual OUT (one HTML page, UTF-8) from the Markdown file IN with cmark, the same
# source the README is, so the two cannot fall apart. TITLE is the page's title.
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark could not read ${IN} (status ${status})")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<title>${TITLE}</title>\n<style>\n"
                  "body { font-family: Segoe UI, Tahoma, sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.4; }\n"
                  "pre, code { font-family: Consolas, monospace; background: #f4f4f4; }\n"
                  "pre { padding: 0.5em; overflow-x: auto; }\n"
                  "table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }\n"
                  "</style>\n</head>\n<body>\n${body}</body>\n</html>\n")
