{ causes; }
uses A;
