object F: TForm1
  ClientWidth = 2147483647
  ClientHeight = 2147483600
  object P: TPanel
    Left = 0
    Top = 0
    Width = 200
    Height = 100
    Align = alClient
    BorderWidth = 1000000
    object B: TButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akRight, akBottom]
    end
  end
end
