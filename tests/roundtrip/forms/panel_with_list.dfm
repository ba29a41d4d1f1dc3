object Form1: TForm1
  Left = 192
  Caption = 'Demo'
  TextHeight = 16
  object Panel1: TPanel
    Align = alTop
    object ListBox1: TListBox
      Items.Strings = (
        'Red'
        'Green')
      OnClick = ListBox1Click
    end
  end
end
