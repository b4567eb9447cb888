#!/usr/bin/env python3
"""Prints the elements of `cmark -t xml` output (read from stdin) that the rich text view's
Markdown also shows, one a line in document order: "heading N text", "item", "strong text",
"emph text", "link destination text", "code text"."""
import sys
import xml.etree.ElementTree as ET

NS = "{http://commonmark.org/xml/1.0}"


def text_of(node):
    out = ""
    for n in node.iter():
        tag = n.tag[len(NS):]
        if tag in ("text", "code") and n.text:
            out += n.text
    return out


def walk(node):
    tag = node.tag[len(NS):]
    if tag == "heading":
        print("heading %s %s" % (node.get("level"), text_of(node)))
    elif tag == "item":
        print("item")
    elif tag == "strong":
        print("strong " + text_of(node))
    elif tag == "emph":
        print("emph " + text_of(node))
    elif tag == "link":
        print("link %s %s" % (node.get("destination"), text_of(node)))
    elif tag == "code":
        print("code " + (node.text or ""))
    for child in node:
        walk(child)


walk(ET.fromstring(sys.stdin.read()))
