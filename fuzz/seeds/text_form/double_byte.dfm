object F: TF
  Font.Charset = GB2312_CHARSET
  Caption = '�Ё}'#20013 + 'ģ'
end
