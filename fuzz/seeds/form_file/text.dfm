object Form1: TForm1
  Left = 192
  Caption = 'It''s'#9'x' +
    'more'
  Font.Style = [fsBold, fsItalic]
  Color = $00FF00
  Width = -13
  Ratio = 1.5E-7
  Single = 0.1s
  Money = 12.34c
  When = 45000.5d
  Visible = false
  Owner = .Owner
  Ref = Form2.Button1
  Items.Strings = (
    'a=b'
    #13#10
    1
    ())
  Glyph.Data = {
    0A1B2C3D
    4E5F}
  object Panel1: TPanel
    object TLabel
      Caption = #$263A'café'
    end
  end
  inline Frame1: TFrame1 [2]
  end
end
